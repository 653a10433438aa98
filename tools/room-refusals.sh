#!/usr/bin/env bash
# Starts ludo-server on a free loopback port and a game process (ludo-sim --room, device 0) that
# makes a Ludo room; then a joiner that expects snakes and ladders, and a second maker of the same
# room name, must each give up at once with a message saying why (never wait on the menu until the
# time limit). Bounded: each game process is killed past --limit seconds; everything is stopped after.
#   tools/room-refusals.sh SERVER SIM [--limit SECONDS]
set -u
. "$(dirname "$0")/ludo-server.sh"
server_bin=$1 sim_bin=$2
shift 2
limit=60
if [ "${1:-}" = "--limit" ]; then limit=$2; shift 2; fi

work=$(mktemp -d)
cleanup() {
  [ -n "${maker_pid:-}" ] && kill -TERM "$maker_pid" 2>/dev/null && wait "$maker_pid" 2>/dev/null
  [ -n "${server_pid:-}" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_ludo_server room-refusals "$server_bin" "$work/server.log"
url="ws://127.0.0.1:$port"
room="den-$$"
common=(--online --server "$url" --room "$room" --dt 0.1 --speed 20 --seed 1)

timeout --kill-after=10 "$limit" "$sim_bin" "${common[@]}" --device 0 --game ludo >"$work/maker.out" 2>&1 &
maker_pid=$!
rooms=0
for _ in $(seq 200); do
  rooms=$(curl -s "http://127.0.0.1:$port/metrics" | awk '$1 == "ludo_rooms" {print int($2)}')
  [ "${rooms:-0}" -ge 1 ] && break
  sleep 0.1
done
if [ "${rooms:-0}" -lt 1 ]; then
  echo "room-refusals: the maker's room never came up" >&2
  cat "$work/maker.out" >&2
  exit 1
fi

rc=0
# expect NAME MESSAGE SIM-OPTIONS...: the process ends by itself, not at the limit, with status 1
# and MESSAGE on its standard error.
expect() {
  local name=$1 message=$2
  shift 2
  timeout --kill-after=10 "$limit" "$sim_bin" "${common[@]}" "$@" >"$work/$name.out" 2>"$work/$name.err"
  local code=$?
  if [ "$code" -ne 1 ] || ! grep -qF -- "$message" "$work/$name.err"; then
    echo "room-refusals: $name: exit status $code, expected 1 with \"$message\":" >&2
    cat "$work/$name.out" "$work/$name.err" >&2
    rc=1
  else
    echo "room-refusals: $name: $(cat "$work/$name.err")"
  fi
}
expect joiner-of-another-game "the room \"$room\" plays Ludo, not Snake" --device 1 --game snake
expect second-maker "the room \"$room\" could not be made" --device 0 --game ludo
exit "$rc"
