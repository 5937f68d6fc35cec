#!/usr/bin/env bash
# How soon the window program shows its window: runs vidmill-window-start-bench RUNS
# times (default 7) on an X server (Xvfb through xvfb-run when there is no display) and
# prints every run and the median. Usage: bench/window-start.sh; TASKS=5000
# bench/window-start.sh starts with a kept task list of that many tasks to restore.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${VIDMILL_WINDOW_BENCH:-$repo/build/bin/vidmill-window-start-bench}"
runs="${RUNS:-7}"
if [ -n "${TASKS:-}" ]; then export VIDMILL_BENCH_TASKS="$TASKS"; fi
run() {
    if [ -n "${DISPLAY:-}" ]; then "$bench"; else xvfb-run -a "$bench"; fi
}
times=()
for _ in $(seq "$runs"); do
    line="$(run)"
    echo "$line"
    times+=("$(echo "$line" | sed -E 's/window shown ([0-9]+) ms.*/\1/')")
done
median="$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
echo "median: ${median} ms from process start to the window on screen (target: 1000 ms)"
