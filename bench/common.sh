# The common start of the benchmark scripts, sourced as
#   source "$(dirname "${BASH_SOURCE[0]}")/common.sh" NAME "$@"
# Reads --write and --help; sets bench_dir, repo, write (bench/RESULTS.md with --write,
# else empty), ffmpeg and ffprobe (from FFMPEG and FFPROBE) and checks that the peers
# are installed; defines fail, tool_path and require_count.

bench_name="$1"
shift
bench_dir="$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)"
repo="$(cd "$bench_dir/.." && pwd)"

write=""
for arg in "$@"; do
    case "$arg" in
        --write) write="$bench_dir/RESULTS.md" ;;
        -h|--help) echo "Usage: bench/$bench_name [--write]  (environment: see bench/README.md)"; exit 0 ;;
        *) echo "$bench_name: unknown argument '$arg'" >&2; exit 2 ;;
    esac
done

fail() { echo "$bench_name: $*" >&2; exit 2; }

ffmpeg="${FFMPEG:-ffmpeg}"
ffprobe="${FFPROBE:-ffprobe}"
command -v "$ffmpeg" >/dev/null || fail "ffmpeg not found; run scripts/install-deps.sh"
command -v "$ffprobe" >/dev/null || fail "ffprobe not found; run scripts/install-deps.sh"

# The executable a variable names (a relative path is taken from the repository root),
# or the default; fails when it is not there. Usage: tool_path VARIABLE DEFAULT
tool_path() {
    local path="${!1:-$2}"
    [[ "$path" = /* ]] || path="$repo/$path"
    [ -x "$path" ] || fail "$(basename "$2") not found at '$path'; build first or set $1"
    echo "$path"
}

# Fails unless the variable's value is a positive whole number. Usage: require_count NAME VALUE
require_count() {
    [[ "$2" =~ ^[1-9][0-9]*$ ]] || fail "$1 must be a positive whole number"
}
