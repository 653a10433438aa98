#!/usr/bin/env bash
# Measures the desktop front-end for the README: the time from launch until the first frame is on
# screen (the first present has returned), the memory and CPU in use during a computer-only Ludo match,
# and the CPU used while the menu sits idle. Every figure is the median of several launches; the first
# start-up runs with an empty shader cache, as on a first ever launch, the later ones with the cache
# that the first one filled.
# Usage: app/measure-front-end.sh [path to ludo]   (runs itself under xvfb-run when there is no display)
#   LAUNCHES (default 5): start-ups measured; RUNS (default 3): matches and idle menus measured.
#   Sound goes to SDL's dummy device unless SDL_AUDIODRIVER says otherwise; it is still mixed.
set -euo pipefail
LUDO=${1:-build/app/ludo}
LAUNCHES=${LAUNCHES:-5}
RUNS=${RUNS:-3}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A shader cache of this script's own, empty at the first launch.
export XDG_CACHE_HOME=$work/cache MESA_SHADER_CACHE_DIR=$work/cache/mesa
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# True once the trace at $1 says the first frame has been presented.
presented() {
  local line
  [ -f "$1" ] || return 1
  while IFS= read -r line; do [[ $line == presented* ]] && return 0; done <"$1"
  return 1
}

echo "Start-up until the first frame is presented ($LAUNCHES launches, the first with no shader cache):"
: >"$work/startups"
for ((i = 1; i <= LAUNCHES; i++)); do
  rm -f "$work/trace"
  start=$(date +%s%N)
  "$LUDO" --scene Splash --window 450x800 --trace "$work/trace" --data "$work" >/dev/null 2>&1 &
  pid=$!
  until presented "$work/trace"; do sleep 0.001; done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "$ms" >>"$work/startups"
  echo "  $ms ms$([ "$i" = 1 ] && echo " (no shader cache)")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
echo "  median $(median <"$work/startups") ms"

echo "A computer-only Ludo match in a 450x800 window: memory after 30 s, CPU over its last 10 s ($RUNS runs):"
: >"$work/rss"; : >"$work/hwm"; : >"$work/cpu"
for ((i = 1; i <= RUNS; i++)); do
  "$LUDO" --scene GamePlay --window 450x800 --data "$work" >/dev/null 2>&1 &
  pid=$!
  sleep 20
  before=$(cpu_ticks "$pid")
  sleep 10
  after=$(cpu_ticks "$pid")
  rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
  hwm=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
  cpu=$(awk -v t=$(( after - before )) -v k="$ticks" 'BEGIN { printf "%.2f", t / (10 * k) }')
  echo "$rss" >>"$work/rss"; echo "$hwm" >>"$work/hwm"; echo "$cpu" >>"$work/cpu"
  echo "  resident $rss MB (peak $hwm MB), CPU $cpu of one core"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
echo "  median: resident $(median <"$work/rss") MB (peak $(median <"$work/hwm") MB)," \
     "CPU $(median <"$work/cpu") of one core"

echo "The menu left alone for 30 s after 5 s to settle ($RUNS runs):"
: >"$work/idle"
for ((i = 1; i <= RUNS; i++)); do
  "$LUDO" --scene Menu --window 450x800 --data "$work" >/dev/null 2>&1 &
  pid=$!
  sleep 5
  before=$(cpu_ticks "$pid")
  sleep 30
  after=$(cpu_ticks "$pid")
  idle=$(awk -v t=$(( after - before )) -v k="$ticks" 'BEGIN { printf "%.2f", t * 100 / (30 * k) }')
  echo "$idle" >>"$work/idle"
  echo "  $(( after - before )) ticks of 1/$ticks s: $idle% of one core"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
echo "  median $(median <"$work/idle")% of one core"
