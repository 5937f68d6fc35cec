#!/usr/bin/env bash
# Queue benchmark: batches of short files through vidmill-cli and the window program's task
# list (offscreen), two at a time, against the same conversions run one after the other by
# the ffmpeg command line. See bench/README.md. Usage: bench/queue.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" queue.sh "$@"

cli="$(tool_path VIDMILL_CLI build/bin/vidmill-cli)"
window="$(tool_path VIDMILL_WINDOW_BATCH build/bin/vidmill-window-batch-bench)"
transcode="$(tool_path VIDMILL_TRANSCODE build/bin/vidmill-transcode)"
runs="${RUNS:-3}"
# The window program runs without a screen unless one is asked for.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
work="${BENCH_WORKDIR:-$repo/build/bench-queue}"
require_count RUNS "$runs"

# Generates one source unless it is there: NAME SECONDS KIND (sound, 720p or 360p).
make_source() {
    local path="$work/sources/$1" seconds="$2" kind="$3" freq=$((200 + RANDOM % 600))
    [ -s "$path" ] && return 0
    mkdir -p "$(dirname "$path")"
    case "$kind" in
        sound) "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
                   -f lavfi -i "sine=frequency=$freq:sample_rate=44100:duration=$seconds" -ac 2 \
                   -c:a aac -b:a 128k "$path.part.m4a" ;;
        *) local size=1280x720
           [ "$kind" = 360p ] && size=640x360
           "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
               -f lavfi -i "testsrc2=size=$size:rate=25:duration=$seconds" \
               -f lavfi -i "sine=frequency=$freq:sample_rate=44100:duration=$seconds" \
               -c:v libx264 -preset medium -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 \
               -shortest "$path.part.mp4" ;;
    esac
    mv "$path".part.* "$path"
}

echo "queue.sh: generating the sources in $work/sources" >&2
for i in $(seq -w 1 20); do make_source "sound/song$i.m4a" 20 sound; done
for i in $(seq 1 6); do make_source "clips720/clip$i.mp4" 20 720p; done
for i in $(seq -w 1 200); do make_source "short/short$i.mp4" 1 360p; done

args=(--cli "$cli" --window "$window" --transcode "$transcode" --ffmpeg "$ffmpeg" --ffprobe "$ffprobe"
      --work "$work" --runs "$runs" --repo "$repo")
[ -z "$write" ] || args+=(--write "$write")
exec python3 "$bench_dir/queue.py" "${args[@]}"
