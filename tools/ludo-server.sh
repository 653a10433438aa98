# Sourced by the tools that run matches through a real server (load-run.sh, room-match.sh,
# room-refusals.sh).
# start_ludo_server NAME SERVER LOG [OPTIONS...]: starts the ludo-server program SERVER on a free
# loopback port with OPTIONS, its output in the file LOG, and reads the port it tells; sets server_pid and port. When no port is
# told within ten seconds it says so under NAME, shows the log and exits 1 (the caller's EXIT trap
# stops the server).
start_ludo_server() {
  local name=$1 bin=$2 log=$3
  shift 3
  "$bin" --bind 127.0.0.1 --port 0 --log-level info "$@" >"$log" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(grep -o 'port [0-9]*' "$log" | head -1 | cut -d' ' -f2)
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "$name: ludo-server did not start" >&2
    cat "$log" >&2
    exit 1
  fi
}
