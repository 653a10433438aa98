#!/usr/bin/env bash
# Starts ludo-server on a free loopback port, plays ludo-sim's online matches through it, reads the
# server's /metrics and memory while they run, and stops the server. Bounded: the simulator stops by
# its own --run-time/--drain-time (or match count) and is killed if it runs past --limit seconds.
# With --both, one simulator plays Ludo and another snakes and ladders side by side through the same
# server, each with the options given (which then leave out --game).
#   tools/load-run.sh SERVER SIM [--limit SECONDS] [--both] [-- SIM OPTIONS...]
set -u
. "$(dirname "$0")/ludo-server.sh"
server_bin=$1 sim_bin=$2
shift 2
limit=600
if [ "${1:-}" = "--limit" ]; then limit=$2; shift 2; fi
games=
if [ "${1:-}" = "--both" ]; then games="ludo snake"; shift; fi
[ "${1:-}" = "--" ] && shift

work=$(mktemp -d)
cleanup() {
  [ -n "${server_pid:-}" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server trusts a client-address header as if a proxy stood in front: the devices send none (they
# are loopback, not held to the limits per address), the hostile client's lockout sends one naming a
# far address, whose connections, hellos and waiting players are then bounded.
start_ludo_server load-run "$server_bin" "$work/server.log" --client-address-header X-Client-Address
echo "load-run: ludo-server $server_pid on 127.0.0.1:$port"

# The server's resident memory (kB) and CPU ticks, from /proc.
rss() { awk '/VmRSS/ {print $2}' "/proc/$server_pid/status" 2>/dev/null; }
ticks() { awk '{print $14 + $15}' "/proc/$server_pid/stat" 2>/dev/null; }
metric() { curl -s "http://127.0.0.1:$port/metrics" | awk -v m="$1" '$1 == m {print $2}'; }

start_ticks=$(ticks)
start_time=$(date +%s.%N)
sims=()
if [ -n "$games" ]; then
  for g in $games; do
    timeout --kill-after=10 "$limit" "$sim_bin" --online --server "ws://127.0.0.1:$port" --game "$g" "$@" \
      >"$work/sim-$g.out" 2>&1 &
    sims+=($!)
  done
else
  timeout --kill-after=10 "$limit" "$sim_bin" --online --server "ws://127.0.0.1:$port" "$@" >"$work/sim-.out" 2>&1 &
  sims+=($!)
fi
peak_rss=0 peak_conn=0
running() { for p in "${sims[@]}"; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }
while running; do
  r=$(rss); c=$(metric ludo_connections)
  [ -n "$r" ] && [ "$r" -gt "$peak_rss" ] && peak_rss=$r
  [ -n "$c" ] && [ "${c%.*}" -gt "$peak_conn" ] && peak_conn=${c%.*}
  sleep 1
done
sim_rc=0
for p in "${sims[@]}"; do wait "$p" || sim_rc=1; done
end_time=$(date +%s.%N)
end_ticks=$(ticks)
cat "$work"/sim-*.out

hz=$(getconf CLK_TCK)
echo "load-run: server peak connections $peak_conn, peak RSS $((peak_rss / 1024)) MiB, RSS at the end $(($(rss) / 1024)) MiB"
awk -v t0="$start_time" -v t1="$end_time" -v c0="$start_ticks" -v c1="$end_ticks" -v hz="$hz" \
  'BEGIN { printf "load-run: server CPU %.1f s over %.1f s of wall time (%.0f%% of one core)\n", (c1-c0)/hz, t1-t0, 100*(c1-c0)/hz/(t1-t0) }'
# Relay latency from the server's histogram: the bucket bound where half and 99 % are reached.
curl -s "http://127.0.0.1:$port/metrics" >"$work/metrics"
awk '/^ludo_relay_latency_seconds_bucket/ { split($1, a, "\""); le[n] = a[2]; v[n++] = $2 }
     /^ludo_relay_latency_seconds_count/ { total = $2 }
     END { if (total == 0) { print "load-run: no relayed stream values"; exit }
           for (i = 0; i < n; ++i) { if (!p50 && v[i] >= total * 0.5) p50 = le[i]; if (!p99 && v[i] >= total * 0.99) p99 = le[i] }
           printf "load-run: relay latency in the server p50 <= %s s, p99 <= %s s (%d relayed)\n", p50, p99, total }' "$work/metrics"
grep -E '^ludo_(errors|closes)_total' "$work/metrics" | sed 's/^/load-run: /'
grep -E '^ludo_players(_waiting_resume)? ' "$work/metrics" | sed 's/^/load-run: at the end /'
if ! kill -0 "$server_pid" 2>/dev/null; then
  echo "load-run: the server is gone" >&2
  exit 1
fi
exit "$sim_rc"
