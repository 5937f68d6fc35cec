#!/usr/bin/env bash
# Benchmark of vidmill-transcode against the ffmpeg command line on four conversion jobs.
# See bench/README.md. Usage: bench/run.sh [--write] [--help]
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$bench_dir/.." && pwd)"

usage() {
    cat <<EOF
Usage: bench/run.sh [--write]

Runs each job RUNS times with vidmill-transcode and with ffmpeg, alternating the two,
prints a Markdown table of the medians and, with --write, writes it to bench/RESULTS.md.

Environment:
  VIDMILL_TRANSCODE  the tool to measure (default: build/bin/vidmill-transcode)
  RUNS               runs per tool and job, at least 3 for a result (default: 3)
  DURATION           length of the generated source in seconds (default: 60)
  THREADS            codec thread count given to both tools (default: 2)
  JOBS               letters of the jobs to run, from abcd (default: abcd)
  BENCH_WORKDIR      folder for the source, outputs and logs (default: build/bench)
  FFMPEG, FFPROBE    the peer tools (default: ffmpeg, ffprobe)
EOF
}

write=""
for arg in "$@"; do
    case "$arg" in
        --write) write="$bench_dir/RESULTS.md" ;;
        -h|--help) usage; exit 0 ;;
        *) echo "run.sh: unknown argument '$arg'" >&2; usage >&2; exit 2 ;;
    esac
done

tool="${VIDMILL_TRANSCODE:-build/bin/vidmill-transcode}"
[[ "$tool" = /* ]] || tool="$repo/$tool"
runs="${RUNS:-3}"
duration="${DURATION:-60}"
threads="${THREADS:-2}"
jobs="${JOBS:-abcd}"
work="${BENCH_WORKDIR:-$repo/build/bench}"
ffmpeg="${FFMPEG:-ffmpeg}"
ffprobe="${FFPROBE:-ffprobe}"

fail() { echo "run.sh: $*" >&2; exit 2; }

if [ ! -f "$tool" ] || [ ! -x "$tool" ]; then
    fail "vidmill-transcode not found or not executable at '$tool'.
Build it first (cmake -S . -B build -G Ninja && cmake --build build) or set VIDMILL_TRANSCODE."
fi
command -v "$ffmpeg" >/dev/null || fail "ffmpeg not found ('$ffmpeg'); run scripts/install-deps.sh"
command -v "$ffprobe" >/dev/null || fail "ffprobe not found ('$ffprobe'); run scripts/install-deps.sh"
command -v python3 >/dev/null || fail "python3 not found"

# The numbers end up in a filter description and file names: accept plain digits only.
[[ "$duration" =~ ^[1-9][0-9]*$ ]] || fail "DURATION must be a positive whole number of seconds"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a positive whole number"
[[ "$threads" =~ ^[0-9]+$ ]] || fail "THREADS must be a whole number (0 lets both tools choose)"
[[ "$jobs" =~ ^[abcd]+$ ]] || fail "JOBS must be letters from abcd"
if [ "$runs" -lt 3 ]; then
    echo "run.sh: RUNS=$runs: fewer than 3 runs give no usable median" >&2
fi

mkdir -p "$work"
source_file="$work/source-${duration}s.mp4"
if [ ! -s "$source_file" ]; then
    echo "run.sh: generating the ${duration} s source $source_file" >&2
    partial="$work/source-${duration}s.part.mp4"
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$duration" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$duration" \
        -c:v libx264 -preset medium -pix_fmt yuv420p \
        -c:a aac -b:a 128k -ac 2 -ar 44100 \
        -shortest -movflags +faststart "$partial"
    mv "$partial" "$source_file"
fi

py_args=(--tool "$tool" --ffmpeg "$ffmpeg" --ffprobe "$ffprobe" --source "$source_file"
         --work "$work" --runs "$runs" --threads "$threads" --jobs "$jobs" --repo "$repo")
[ -z "$write" ] || py_args+=(--write "$write")
exec python3 "$bench_dir/bench.py" "${py_args[@]}"
