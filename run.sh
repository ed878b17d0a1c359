#!/usr/bin/env bash
# Builds the game (release, with the window backends) and plays it against the
# local service on 127.0.0.1:25500, starting the service when nothing listens
# there yet. Run it again in another terminal for a second player.
#   ./run.sh [game options]   play (options as in `walkchat --help`)
#   ./run.sh --stop           stop the local service this script started
set -euo pipefail
cd "$(dirname "$0")"

pidfile=build/run/local-service.pid
if [ "${1:-}" = "--stop" ]; then
  pid=$(cat "$pidfile" 2>/dev/null || true)
  # Only the service itself: the number may belong to another program by now.
  if [ -n "$pid" ] && ps -p "$pid" -o args= 2>/dev/null | grep -q kivelo-local-service && kill "$pid"; then
    echo "stopped the local service (pid $pid)"
  else
    echo "no local service started by ./run.sh is running"
  fi
  rm -f "$pidfile"
  exit 0
fi

# The game says this itself, but only after the build; say it before.
headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "walkchat: no window can be opened: there is no display (DISPLAY and WAYLAND_DISPLAY are not set); ./run.sh --headless runs without one" >&2
  exit 1
fi

source tools/packages.sh
need_packages
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_SDL=ON -DKIV_TESTS=OFF >/dev/null
cmake --build build/run --target walkchat kivelo-local-service

port=25500
listening() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; }
if ! listening; then
  echo "Starting the local service on 127.0.0.1:$port (log: build/run/local-service.log)"
  nohup build/run/kivelo-local-service --port "$port" >build/run/local-service.log 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 50); do
    listening && break
    sleep 0.1
  done
  listening || { echo "the local service did not start; see build/run/local-service.log" >&2; exit 1; }
  echo "It keeps running after the game ends; ./run.sh --stop stops it (pid $(cat "$pidfile"))."
fi
exec build/run/walkchat "$@"
