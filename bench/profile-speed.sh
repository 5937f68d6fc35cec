#!/usr/bin/env bash
# Profile speed: frames per second of the AV1, HEVC and H.264 profiles converting a
# generated 1080p clip, as jobs. See bench/README.md. Usage: bench/profile-speed.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" profile-speed.sh "$@"

driver="$(tool_path VIDMILL_BATCH build/bin/vidmill-batch-bench)"
duration="${DURATION:-30}"
work="${BENCH_WORKDIR:-$repo/build/bench-profiles}"
[[ "$duration" =~ ^[1-9][0-9]*$ ]] || fail "DURATION must be a positive whole number of seconds"

mkdir -p "$work"
clip="$work/clip1080p-${duration}s.mp4"
if [ ! -s "$clip" ]; then
    echo "profile-speed.sh: generating $clip" >&2
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$duration" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$duration" \
        -vf "noise=alls=6:allf=t" -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p \
        -c:a aac -b:a 128k -ac 2 -shortest "$clip.part.mp4"
    mv "$clip.part.mp4" "$clip"
fi

args=(--driver "$driver" --profiles "$repo/data/profiles" --ffprobe "$ffprobe" --work "$work" --repo "$repo")
[ -z "$write" ] || args+=(--write "$write")
[ -z "${PROFILES:-}" ] || args+=(--only $PROFILES)
exec python3 "$bench_dir/profile_speed.py" "$clip" "${args[@]}"
