#!/bin/sh
# What a player sees when the machine lacks a display or a sound device: one
# clear line each, not a game running where nobody sees it or a page of
# driver errors. Usage: startup_lines.sh WALKCHAT
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() {
  echo "startup_lines: $*" >&2
  for f in "$dir"/out "$dir"/err; do
    echo "--- $f" >&2
    cat "$f" >&2
  done
  failed=1
}
lines() { wc -l <"$1" | tr -d ' '; }

# No display at all: it ends at once (not after its 600 frames), with one line.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 5 "$1" --frames 600 >"$dir/out" 2>"$dir/err"
rc=$?
[ "$rc" = 1 ] || fail "no display: exit status $rc, not 1"
[ "$(lines "$dir/err")" = 1 ] || fail "no display: not one line"
grep -q "no window can be opened: .*--headless runs without one" "$dir/err" || fail "no display: not the line"
[ -s "$dir/out" ] && fail "no display: something on stdout"

# A display that cannot be reached: the same, naming it.
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:kivelo-none timeout 5 "$1" --frames 600 >"$dir/out" 2>"$dir/err"
rc=$?
[ "$rc" = 1 ] || fail "unreachable display: exit status $rc, not 1"
[ "$(lines "$dir/err")" = 1 ] || fail "unreachable display: not one line"
grep -q 'no window can be opened: the display ":kivelo-none" cannot be reached; .*--headless' "$dir/err" ||
  fail "unreachable display: not the line"

# A sound driver that cannot open (ALSA with a card that does not exist): one
# line, and the game runs on without sound.
SDL_AUDIODRIVER=alsa ALSA_CARD=kivelo-no-such-card timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$1" --frames 5 >"$dir/out" 2>"$dir/err"
rc=$?
[ "$rc" = 0 ] || fail "no sound: exit status $rc, not 0"
[ "$(lines "$dir/err")" = 1 ] || fail "no sound: not one line"
grep -q "^audio is off" "$dir/err" || fail "no sound: not the line"
grep -qx "room rmLogo" "$dir/out" || fail "no sound: the game did not run on"
exit $failed
