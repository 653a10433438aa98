#!/usr/bin/env bash
# Measures the desktop front-end for the README: the time from launch to the first frame, the memory
# in use during a computer-only Ludo match, and the CPU used while the menu sits idle.
# Usage: app/measure-front-end.sh [path to ludo]   (runs itself under xvfb-run when there is no display)
set -euo pipefail
LUDO=${1:-build/app/ludo}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "Start-up to the first frame (5 launches):"
for i in 1 2 3 4 5; do
  rm -f "$work/trace"
  start=$(date +%s%N)
  "$LUDO" --scene Splash --window 450x800 --trace "$work/trace" --data "$work" >/dev/null 2>&1 &
  pid=$!
  until grep -q '^frame=' "$work/trace" 2>/dev/null; do sleep 0.002; done
  echo "  $(( ($(date +%s%N) - start) / 1000000 )) ms"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done

echo "A computer-only Ludo match in a 450x800 window, after 30 s:"
"$LUDO" --scene GamePlay --window 450x800 --data "$work" >/dev/null 2>&1 &
pid=$!
sleep 20
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
grep -E 'VmRSS|VmHWM' "/proc/$pid/status" | sed 's/^/  /'
echo "  CPU while playing: $(( (after - before) * 100 / (10 * ticks) ))% of one core"
kill "$pid"; wait "$pid" 2>/dev/null || true

echo "The menu left alone for 30 s (after 5 s to settle):"
"$LUDO" --scene Menu --window 450x800 --data "$work" >/dev/null 2>&1 &
pid=$!
sleep 5
before=$(cpu_ticks "$pid")
sleep 30
after=$(cpu_ticks "$pid")
echo "  CPU while idle: $(( after - before )) ticks of 1/$ticks s in 30 s" \
     "($(awk -v t=$(( after - before )) -v k="$ticks" 'BEGIN { printf "%.2f", t * 100 / (30 * k) }')% of one core)"
kill "$pid"; wait "$pid" 2>/dev/null || true
