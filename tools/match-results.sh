#!/usr/bin/env bash
# The simulator's result lines for a fixed set of seeds, kept in tests/sim/results: one file per game,
# colour count (or online) and frame time, one line per match (end, places, rolls, frames, end board).
# A change to the game's core must keep them to the last digest.
#   match-results.sh SIM FOLDER          compare the simulator's lines with the kept ones
#   match-results.sh SIM FOLDER --record write the kept files anew
# JOBS sets the simulator's jobs (default: every core).
set -euo pipefail
sim=$1 folder=$2 mode=${3:-compare}
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
run() {  # name, then the simulator's arguments
  local name=$1; shift
  "$sim" "$@" --jobs "$jobs" --results >"$work/out" 2>&1 || true
  grep '^match=' "$work/out" >"$work/$name.txt" || true
  if [ "$mode" = --record ]; then
    cp "$work/$name.txt" "$folder/$name.txt"
    echo "$name: $(wc -l <"$folder/$name.txt") matches recorded"
  elif ! cmp -s "$work/$name.txt" "$folder/$name.txt"; then
    echo "$name: results differ from the kept ones (first differences, kept < > now):"
    diff "$folder/$name.txt" "$work/$name.txt" | head -n 12 || true
    failed=1
  else
    echo "$name: $(wc -l <"$work/$name.txt") matches as kept"
  fi
}
for dt in 0.1 0.05; do
  for game in ludo snake; do
    for colors in 2 3 4; do
      run "$game-$colors-colours-dt$dt" --game "$game" --colors "$colors" --matches 2000 --seed 17 --dt "$dt"
    done
    run "$game-online-dt$dt" --online --game "$game" --matches 1000 --seed 23 --dt "$dt"
  done
done
exit $failed
