# Sourced by the smoke scripts. They define dir (a scratch folder) and fail.

# Ends a background process, if one was started.
stop() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}

# Starts the local service LOCAL_SERVICE on a free port (port 0: it picks one
# and prints it), its output in $dir/service.log; sets svc to its process and
# port to its port. Usage: start_local_service LOCAL_SERVICE
start_local_service() {
  "$1" --port 0 >"$dir/service.log" 2>&1 &
  svc=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$dir/service.log")
    [ -n "$port" ] && break
    kill -0 "$svc" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || fail "the local service did not start"
}
