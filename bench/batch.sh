#!/usr/bin/env bash
# Batch benchmark: ten generated clips with the "DivX Movie" profile, vidmill jobs two at a
# time against ten sequential ffmpeg runs. See bench/README.md. Usage: bench/batch.sh [--write]
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$bench_dir/.." && pwd)"

write=""
for arg in "$@"; do
    case "$arg" in
        --write) write="$bench_dir/RESULTS.md" ;;
        -h|--help) echo "Usage: bench/batch.sh [--write]  (environment: see bench/README.md)"; exit 0 ;;
        *) echo "batch.sh: unknown argument '$arg'" >&2; exit 2 ;;
    esac
done

driver="${VIDMILL_BATCH:-build/bin/vidmill-batch-bench}"
[[ "$driver" = /* ]] || driver="$repo/$driver"
clips="${CLIPS:-10}"
duration="${DURATION:-20}"
runs="${RUNS:-1}"
work="${BENCH_WORKDIR:-$repo/build/bench-batch}"
ffmpeg="${FFMPEG:-ffmpeg}"
ffprobe="${FFPROBE:-ffprobe}"

fail() { echo "batch.sh: $*" >&2; exit 2; }
[ -x "$driver" ] || fail "vidmill-batch-bench not found at '$driver'; build first or set VIDMILL_BATCH"
command -v "$ffmpeg" >/dev/null || fail "ffmpeg not found; run scripts/install-deps.sh"
command -v "$ffprobe" >/dev/null || fail "ffprobe not found; run scripts/install-deps.sh"
[[ "$clips" =~ ^[1-9][0-9]*$ ]] || fail "CLIPS must be a positive whole number"
[[ "$duration" =~ ^[1-9][0-9]*$ ]] || fail "DURATION must be a positive whole number of seconds"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a positive whole number"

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
