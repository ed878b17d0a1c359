#!/usr/bin/env bash
# Builds the game (release, with the window backends) and plays it against the
# local service on 127.0.0.1:25500, starting the service when nothing listens
# there yet. Run it again in another terminal for a second player.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
need_packages
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_SDL=ON -DKIV_TESTS=OFF >/dev/null
cmake --build build/run --target walkchat kivelo-local-service

port=25500
listening() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; }
if ! listening; then
  echo "Starting the local service on 127.0.0.1:$port (log: build/run/local-service.log)"
  nohup build/run/kivelo-local-service --port "$port" >build/run/local-service.log 2>&1 &
  for _ in $(seq 50); do
    listening && break
    sleep 0.1
  done
  listening || { echo "the local service did not start; see build/run/local-service.log" >&2; exit 1; }
fi
exec build/run/walkchat "$@"
