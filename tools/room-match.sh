#!/usr/bin/env bash
# Starts ludo-server on a free loopback port and two game processes (ludo-sim --room), each one
# device of one match with automatic taps: device 0 makes a named room, device 1 joins it by name,
# and both play the match to its end. Passes when both tell the match ended by the rules with the
# same finishing places, the same number of moves and the same end board. Bounded: each game process
# is killed past --limit seconds of wall time; the server is stopped after.
#   tools/room-match.sh SERVER SIM [--limit SECONDS] [-- SIM OPTIONS...]
set -u
. "$(dirname "$0")/ludo-server.sh"
server_bin=$1 sim_bin=$2
shift 2
limit=600
if [ "${1:-}" = "--limit" ]; then limit=$2; shift 2; fi
[ "${1:-}" = "--" ] && shift

work=$(mktemp -d)
cleanup() {
  for p in ${sims[@]+"${sims[@]}"}; do kill -TERM "$p" 2>/dev/null; done
  [ -n "${server_pid:-}" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_ludo_server room-match "$server_bin" "$work/server.log"
room="match-$$"
echo "room-match: ludo-server on 127.0.0.1:$port, room $room"

sims=()
for d in 0 1; do
  timeout --kill-after=10 "$limit" "$sim_bin" --online --server "ws://127.0.0.1:$port" --room "$room" --device "$d" "$@" \
    >"$work/device-$d.out" 2>"$work/device-$d.err" &
  sims+=($!)
done
rc=0
for d in 0 1; do
  wait "${sims[$d]}"
  code=$?
  [ "$code" -ne 0 ] && { echo "room-match: device $d exited with $code" >&2; rc=1; }
done
sims=()
for d in 0 1; do
  cat "$work/device-$d.out"
  sed "s/^/room-match: device $d: /" "$work/device-$d.err" >&2
done

# One field of a device's result line.
field() { grep '^result ' "$work/device-$1.out" | tail -1 | tr ' ' '\n' | sed -n "s/^$2=//p"; }
for d in 0 1; do
  if [ "$(field "$d" end)" != over ]; then
    echo "room-match: device $d did not see the match end by the rules" >&2
    rc=1
  fi
done
for f in game places moves board; do
  a=$(field 0 "$f") b=$(field 1 "$f")
  if [ -z "$a" ] || [ "$a" != "$b" ]; then
    echo "room-match: the devices differ in $f: '$a' / '$b'" >&2
    rc=1
  fi
done
if [ "$(field 0 colour),$(field 1 colour)" != "Red,Blue" ]; then
  echo "room-match: the devices played $(field 0 colour) and $(field 1 colour), not Red and Blue" >&2
  rc=1
fi
if [ "$rc" -ne 0 ]; then
  echo "room-match: the server's log:" >&2
  tail -50 "$work/server.log" >&2
fi
exit "$rc"
