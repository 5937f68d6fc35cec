#!/usr/bin/env bash
# Tone-mapping benchmark: a 10-bit HLG HEVC 1080p source into 8-bit H.264 1080p by
# vidmill-transcode (which tone-maps it on its own) against the ffmpeg command line with
# the same filter chain. See bench/README.md. Usage: bench/tonemap.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" tonemap.sh "$@"

tool="$(tool_path VIDMILL_TRANSCODE build/bin/vidmill-transcode)"
duration="${DURATION:-30}"
runs="${RUNS:-3}"
threads="${THREADS:-2}"
work="${BENCH_WORKDIR:-$repo/build/bench-tonemap}"
require_count DURATION "$duration"
require_count RUNS "$runs"
require_count THREADS "$threads"

mkdir -p "$work"
source_file="$work/hlg-${duration}s.mp4"
if [ ! -s "$source_file" ]; then
    echo "tonemap.sh: generating the ${duration} s HLG source $source_file" >&2
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$duration" \
        -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p10le \
        -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -color_range tv \
        "$work/part.mp4"
    mv "$work/part.mp4" "$source_file"
fi

args=(--tool "$tool" --ffmpeg "$ffmpeg" --ffprobe "$ffprobe" --source "$source_file" --work "$work"
      --runs "$runs" --threads "$threads" --repo "$repo")
[ -z "$write" ] || args+=(--write "$write")
exec python3 "$bench_dir/tonemap.py" "${args[@]}"
