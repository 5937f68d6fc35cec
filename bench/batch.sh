#!/usr/bin/env bash
# Batch benchmark: ten generated clips with the "DivX Movie" profile, vidmill jobs two at a
# time against ten sequential ffmpeg runs. See bench/README.md. Usage: bench/batch.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" batch.sh "$@"

driver="$(tool_path VIDMILL_BATCH build/bin/vidmill-batch-bench)"
clips="${CLIPS:-10}"
duration="${DURATION:-20}"
runs="${RUNS:-1}"
work="${BENCH_WORKDIR:-$repo/build/bench-batch}"
require_count CLIPS "$clips"
[[ "$duration" =~ ^[1-9][0-9]*$ ]] || fail "DURATION must be a positive whole number of seconds"
require_count RUNS "$runs"

mkdir -p "$work/clips"
list=()
for i in $(seq 1 "$clips"); do
    clip="$work/clips/clip${i}-${duration}s.mp4"
    if [ ! -s "$clip" ]; then
        echo "batch.sh: generating $clip" >&2
        "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
            -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$duration" \
            -f lavfi -i "sine=frequency=$((200 + 40 * i)):sample_rate=44100:duration=$duration" \
            -c:v libx264 -preset medium -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 \
            -shortest "$clip.part.mp4"
        mv "$clip.part.mp4" "$clip"
    fi
    list+=("$clip")
done

args=(--driver "$driver" --profiles "$repo/data/profiles" --ffmpeg "$ffmpeg" --ffprobe "$ffprobe"
      --work "$work" --runs "$runs" --repo "$repo")
[ -z "$write" ] || args+=(--write "$write")
exec python3 "$bench_dir/batch.py" "${args[@]}" "${list[@]}"
