#!/usr/bin/env bash
# Instructions a whole four-colour Ludo match costs, counted by valgrind's callgrind for the
# process that plays it (start-up included), for each simulator given, in one run:
#   bench/match-instructions.sh SIM [SIM...]
# The match is seed 3 at a frame time of 0.1 s; GAME, COLORS, SEED and DT choose another.
set -euo pipefail
game=${GAME:-ludo} colors=${COLORS:-4} seed=${SEED:-3} dt=${DT:-0.1}
for sim in "$@"; do
  out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$sim" --game "$game" --colors "$colors" \
        --matches 1 --seed "$seed" --dt "$dt" 2>&1 >/dev/null)
  refs=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out")
  printf '%s: %s instructions (%s, %s colours, seed %s, dt %s)\n' "$sim" "${refs:-?}" "$game" "$colors" "$seed" "$dt"
done
