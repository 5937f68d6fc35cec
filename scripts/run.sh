#!/usr/bin/env bash
# Installs the packages, builds the program and runs its main job: converts the file
# given (into the output folder of the settings) or, without one, a short sample clip
# it makes (into build/run/), with the default profile, and says where the output went.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ $# -gt 0 ]; then
  exec build/bin/vidmill-cli convert "$@"
fi
mkdir -p build/run
sample=build/run/sample.mp4
if [ ! -s "$sample" ]; then
  echo "run.sh: making a 5-second sample clip $sample"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=5" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=5" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$sample.part.mp4"
  mv "$sample.part.mp4" "$sample"
fi
exec build/bin/vidmill-cli convert --output build/run "$sample"
