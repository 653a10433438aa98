#!/usr/bin/env bash
# Measures what one drawn frame of the desktop game costs in CPU: a four-colour computer-only Ludo
# match runs in a window of each size, and over a stretch of its middle the process's CPU time is
# divided by the frames it presented. The frames are counted by a small preloaded library that
# wraps SDL_RenderPresent and reports its count when asked (SIGUSR1), so any build of the game can
# be measured the same way, side by side in one run.
# Usage: app/measure-frame-cost.sh LUDO [LUDO ...]   (runs itself under xvfb-run when there is no display)
#   SIZES (default "450x800 720x1280"), RUNS (default 3), SETTLE (s, default 15), SPAN (s, default 10).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 LUDO [LUDO ...]" >&2; exit 2; }
SIZES=${SIZES:-"450x800 720x1280"}
RUNS=${RUNS:-3}
SETTLE=${SETTLE:-15}
SPAN=${SPAN:-10}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1400x24" "$0" "$@"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/count.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
static volatile long presents;
void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  ++presents;
  real(renderer);
}
/* Appends "frames cpu-nanoseconds" to the file named by FRAME_COUNT_FILE. */
static void report(int sig) {
  (void)sig;
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  char line[64];
  int n = snprintf(line, sizeof line, "%ld %lld\n", presents, (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  FILE* f = fopen(getenv("FRAME_COUNT_FILE"), "a");
  if (f) { fwrite(line, 1, n, f); fclose(f); }
}
__attribute__((constructor)) static void arm(void) { signal(SIGUSR1, report); }
C
cc -shared -fPIC -O2 -o "$work/count.so" "$work/count.c" -ldl
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for size in $SIZES; do
  for ludo in "$@"; do
    : >"$work/costs"
    for ((i = 1; i <= RUNS; i++)); do
      rm -f "$work/frames"
      FRAME_COUNT_FILE=$work/frames LD_PRELOAD=$work/count.so \
        "$ludo" --scene GamePlay --window "$size" --seed $((40 + i)) --data "$work" >/dev/null 2>&1 &
      pid=$!
      sleep "$SETTLE"; kill -USR1 "$pid"; sleep "$SPAN"; kill -USR1 "$pid"; sleep 0.2
      kill "$pid"; wait "$pid" 2>/dev/null || true
      awk 'NR == 1 { f = $1; c = $2 } NR == 2 { printf "%.2f %d\n", ($2 - c) / 1e6 / ($1 - f), ($1 - f) }' \
        "$work/frames" >>"$work/costs"
    done
    per=$(awk '{print $1}' "$work/costs" | median)
    fps=$(awk -v s="$SPAN" '{print $2 / s}' "$work/costs" | median)
    echo "$size $ludo: $per ms of CPU per drawn frame (median of $RUNS; $(awk '{printf "%s ", $1}' "$work/costs")), $fps frames a second"
  done
done
