#!/usr/bin/env bash
# Draws the main window in every look, in English, Simplified Chinese and German, with its
# Tool menu open, and the update windows, at scale factors 1 and 2, into OUTDIR (default
# build/screenshots), on Xvfb.
# Usage: scripts/screenshots.sh [OUTDIR]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$repo/build/screenshots}"
tool="$repo/build/bin/vidmill-ui-screenshots"
mkdir -p "$out/x1" "$out/x2"
xvfb-run -a -s "-screen 0 1920x1200x24" "$tool" "$out/x1"
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2400x1600x24" "$tool" "$out/x2"
echo "screenshots in $out"
