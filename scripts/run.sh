#!/usr/bin/env bash
# Installs the packages, builds the program and runs its main job. Extra arguments go
# to vidmill-cli (default: "info").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ $# -eq 0 ]; then
  set -- info
fi
exec build/bin/vidmill-cli "$@"
