#!/usr/bin/env bash
# Task list benchmark: what keeping the window program's task list costs: the time to add
# FILES generated files (default 5000) and the window thread's time for one state change,
# with the list saved on every change and without. See bench/README.md.
# Usage: bench/task-list.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" task-list.sh "$@"

bench="$(tool_path VIDMILL_TASK_LIST_BENCH build/bin/vidmill-task-list-bench)"
files="${FILES:-5000}"
runs="${RUNS:-1}"
work="${BENCH_WORKDIR:-$repo/build/bench-task-list}"
require_count FILES "$files"
require_count RUNS "$runs"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# One 1 s clip, then as many names of it as there are files to add.
if [ ! -s "$work/clip.mp4" ]; then
    mkdir -p "$work"
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=1 \
        -f lavfi -i sine=duration=1 -c:v libx264 -preset veryfast -c:a aac -shortest "$work/clip.part.mp4"
    mv "$work/clip.part.mp4" "$work/clip.mp4"
fi
rm -rf "$work/sources"
mkdir -p "$work/sources"
for i in $(seq -w 1 "$files"); do ln "$work/clip.mp4" "$work/sources/clip$i.mp4"; done

args=(--bench "$bench" --sources "$work/sources" --runs "$runs" --repo "$repo")
[ -z "$write" ] || args+=(--write "$write")
exec python3 "$bench_dir/task_list.py" "${args[@]}"
