#!/bin/sh
# The real game under Xvfb against a local service of its own on a free port:
# the autoplay logs in as a guest and enters the world within 600 frames. The
# game must end in the world room and its last frame must not be blank.
# Usage: smoke.sh WALKCHAT PNG_COLOURS LOCAL_SERVICE
set -eu
. "$(dirname "$0")/local_service.sh"
dir=$(mktemp -d)
svc=
cleanup() {
  stop "$svc"
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

fail() {
  echo "smoke: $*" >&2
  for f in "$dir"/service.log "$dir"/game.out; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

start_local_service "$3"

# Both ports point at it, so the client tries nothing else.
KIVELO_HOST=127.0.0.1 KIVELO_PORT=$port KIVELO_FALLBACK_PORT=$port \
  timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$1" --autoplay Smoke --frames 600 --screenshot "$dir/shot.png" >"$dir/game.out" 2>&1 ||
  fail "walkchat failed"
grep -qx "room rmWorld" "$dir/game.out" || fail "the game did not reach the world room"
"$2" "$dir/shot.png" 8 || fail "the screenshot is blank"
