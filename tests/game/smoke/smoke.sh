#!/bin/sh
# The real game under Xvfb against a local service of its own on a free port:
# the autoplay logs in as a guest and enters the world within 600 frames. The
# game must end in the world room and its last frame must not be blank.
# Usage: smoke.sh WALKCHAT PNG_COLOURS LOCAL_SERVICE
set -eu
dir=$(mktemp -d)
svc=
cleanup() {
  if [ -n "$svc" ]; then
    kill "$svc" 2>/dev/null || true
    wait "$svc" 2>/dev/null || true
  fi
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

# Port 0: the service picks a free port and prints it.
"$3" --port 0 >"$dir/service.log" 2>&1 &
svc=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$dir/service.log")
  [ -n "$port" ] && break
  kill -0 "$svc" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || fail "the local service did not start"

# Both ports point at it, so the client tries nothing else.
KIVELO_HOST=127.0.0.1 KIVELO_PORT=$port KIVELO_FALLBACK_PORT=$port \
  timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$1" --autoplay Smoke --frames 600 --screenshot "$dir/shot.png" >"$dir/game.out" 2>&1 ||
  fail "walkchat failed"
grep -qx "room rmWorld" "$dir/game.out" || fail "the game did not reach the world room"
"$2" "$dir/shot.png" 8 || fail "the screenshot is blank"
