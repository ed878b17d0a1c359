#!/bin/sh
# Two players against a local service of their own on a free port: the real
# game under Xvfb as guest "Guest_Lab" (its label reads "Lab", in white) and
# a scripted peer as "Lab" (label "Lab", in yellow) standing beside it at the
# same distance from the camera. Each says one chat line; the peer must hear
# the game's, and the game's last frame must show both labels whole and both
# chat lines (label_check). The screenshot is kept at SHOT.
# Usage: two_players.sh WALKCHAT PEER LABEL_CHECK LOCAL_SERVICE SHOT
set -eu
. "$(dirname "$0")/local_service.sh"
dir=$(mktemp -d)
svc=
peer=
cleanup() {
  stop "$peer"
  stop "$svc"
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

fail() {
  echo "two_players: $*" >&2
  for f in "$dir"/service.log "$dir"/peer.out "$dir"/game.out "$dir"/check.out; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

start_local_service "$4"

"$2" "$port" Lab 45 "hi there watcher" 60 >"$dir/peer.out" 2>&1 &
peer=$!

KIVELO_HOST=127.0.0.1 KIVELO_PORT=$port KIVELO_FALLBACK_PORT=$port \
  timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$1" --autoplay Guest_Lab --frames 480 --screenshot "$5" >"$dir/game.out" 2>&1 ||
  fail "walkchat failed"
grep -qx "room rmWorld" "$dir/game.out" || fail "the game did not reach the world room"
grep -qx "heard: Guest_Lab: Hello from Guest_Lab" "$dir/peer.out" || fail "the peer did not hear the game's line"
"$3" "$5" >"$dir/check.out" 2>&1 || fail "the screenshot $5 does not show what it should"
