#!/usr/bin/env bash
# Adding a folder to the window program's task list: vidmill-window-batch-bench --add-only
# (offscreen) adds the folder of the probe benchmark's generated files RUNS times (default
# 5) and prints every run and the median. See bench/README.md. Usage: bench/window-add.sh
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" window-add.sh "$@"

window="$(tool_path VIDMILL_WINDOW_BATCH build/bin/vidmill-window-batch-bench)"
files="${FILES:-200}"
runs="${RUNS:-5}"
work="${BENCH_WORKDIR:-$repo/build/bench-probe}"
require_count FILES "$files"
require_count RUNS "$runs"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

source "$bench_dir/probe-files.sh"
make_probe_files "$work" "$files"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
times=()
for _ in $(seq "$runs"); do
    line="$("$window" --profile "DivX Movie" --max-tasks 2 --output "$out" --add-only "$work/files")"
    echo "$line"
    times+=("$(echo "$line" | sed -E 's/.* added in ([0-9]+) ms/\1/')")
done
median="$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
echo "median: ${median} ms to add $files files"
