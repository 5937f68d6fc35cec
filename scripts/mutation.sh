#!/usr/bin/env bash
# Applies a known wrong change (tests/mutations/NAME.patch), rebuilds the one test
# program that must catch it, runs it and reports whether its tests fail. The patch is
# reverted and the program rebuilt from the right sources whatever happens.
#
#   scripts/mutation.sh [NAME...]     every patch when no name is given
#
# A patch starts with comment lines before its diff: the first names the test target
# and, optionally, arguments for it (e.g. a --gtest_filter); the next ones describe the
# wrong change. BUILD_DIR chooses the build folder (default: build).
# Exit status: 0 when every wrong change was caught, 1 when one passed every test,
# 2 on a usage, patch or build problem.
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
mutations=tests/mutations

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for patch in "$mutations"/*.patch; do
        names+=("$(basename "$patch" .patch)")
    done
fi

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
fi

applied=""
revert() {
    if [ -n "$applied" ]; then
        git apply -R "$applied" || echo "mutation.sh: could not revert $applied; revert it by hand" >&2
        applied=""
    fi
}
trap 'revert; exit 2' INT TERM
trap revert EXIT

status=0
for name in "${names[@]}"; do
    name=$(basename "$name" .patch)
    patch="$mutations/$name.patch"
    if [ ! -f "$patch" ]; then
        echo "mutation.sh: no patch $patch" >&2
        exit 2
    fi
    read -r -a run < <(head -n 1 "$patch" | sed 's/^# *//')
    target=${run[0]:-}
    if [ -z "$target" ]; then
        echo "mutation.sh: $patch does not name its test target on its first line" >&2
        exit 2
    fi
    echo "== $name: $(sed -n '2s/^# *//p' "$patch")"
    if ! git apply --check "$patch"; then
        echo "mutation.sh: $patch does not apply to the current sources" >&2
        exit 2
    fi
    git apply "$patch" && applied=$patch
    log=$(mktemp)
    if ! cmake --build "$build_dir" -j2 --target "$target" >"$log" 2>&1; then
        tail -n 30 "$log"
        rm -f "$log"
        echo "mutation.sh: $target does not build with $name applied" >&2
        exit 2
    fi
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$build_dir/bin/$target" "${run[@]:1}" >"$log" 2>&1
    result=$?
    revert
    if [ $result -ne 0 ]; then
        echo "caught: $target fails with $name applied (exit $result). Failing tests:"
        grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+|^FAIL!' "$log" | sed 's/ ([0-9]* ms)$//' | sort -u | sed 's/^/    /'
    else
        echo "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
        echo "!!! NOT CAUGHT: every test of $target passes with $name applied"
        echo "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
        status=1
    fi
    rm -f "$log"
    # The build folder holds the right program again.
    if ! cmake --build "$build_dir" -j2 --target "$target" >/dev/null 2>&1; then
        echo "mutation.sh: $target does not build after reverting $name" >&2
        exit 2
    fi
done
exit $status
