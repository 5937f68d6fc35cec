#!/usr/bin/env bash
# Stream copy: a 1080p H.264/AAC MKV converted by vidmill-cli with the streams copied,
# re-encoded, and by HandBrakeCLI. See bench/README.md. Usage: bench/stream-copy.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" stream-copy.sh "$@"

cli="$(tool_path VIDMILL_CLI build/bin/vidmill-cli)"
handbrake="${HANDBRAKE:-HandBrakeCLI}"
command -v "$handbrake" >/dev/null || fail "HandBrakeCLI not found; run scripts/install-deps.sh"
duration="${DURATION:-60}"
runs="${RUNS:-3}"
work="${BENCH_WORKDIR:-$repo/build/bench-copy}"
require_count DURATION "$duration"
require_count RUNS "$runs"

mkdir -p "$work"
# 1.8 Mbit/s, below what the MP4 (H.264) profile's quality level gives at 1080p25, and
# tagged level 4.2 although its stream needs 4.0: a device profile allowing 4.1 re-encodes it.
source_file="$work/source1080p-${duration}s.mkv"
if [ ! -s "$source_file" ]; then
    echo "stream-copy.sh: generating $source_file" >&2
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$duration" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$duration" \
        -vf "noise=alls=6:allf=t" -c:v libx264 -preset veryfast -b:v 1800k -maxrate 2200k -bufsize 4000k \
        -profile:v high -level 4.2 -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest "$source_file.part.mkv"
    mv "$source_file.part.mkv" "$source_file"
fi

exec python3 "$bench_dir/stream_copy.py" "$source_file" --cli "$cli" --handbrake "$handbrake" --ffmpeg "$ffmpeg" \
    --ffprobe "$ffprobe" --work "$work" --repo "$repo" --programs "$(dirname "$cli")" --runs "$runs" \
    ${write:+--write "$write"}
