#!/usr/bin/env bash
# Probe benchmark: `vidmill-cli probe` and `vidmill-cli thumbnail` over 200 generated
# files against ffprobe and ffmpeg on the same files. See bench/README.md.
# Usage: bench/probe.sh [--write]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh" probe.sh "$@"

cli="$(tool_path VIDMILL_CLI build/bin/vidmill-cli)"
files="${FILES:-200}"
runs="${RUNS:-3}"
work="${BENCH_WORKDIR:-$repo/build/bench-probe}"
require_count FILES "$files"
require_count RUNS "$runs"

source "$bench_dir/probe-files.sh"
make_probe_files "$work" "$files"

args=(--cli "$cli" --ffmpeg "$ffmpeg" --ffprobe "$ffprobe" --work "$work" --runs "$runs" --repo "$repo")
[ -z "$write" ] || args+=(--write "$write")
exec python3 "$bench_dir/probe.py" "${args[@]}" "$work/files"
