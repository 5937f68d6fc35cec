#!/usr/bin/env python3
"""Probe benchmark: every generated file probed by `vidmill-cli probe` and by ffprobe, and
its first picture written by `vidmill-cli thumbnail` and by ffmpeg, one process per file
(vidmill-cli probe also once for all files); per-file times, medians of the runs, the tools
alternating.

Called by bench/probe.sh, which checks the tools and generates the files first.
Standard library only.
"""

import argparse
import datetime
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import git_revision, machine_lines, tool_version, write_report  # noqa: E402

SECTION = "# Probe benchmark"
TARGET = 1.00  # vidmill-cli probe per file / ffprobe per file


def timed(commands):
    """Runs the commands one after the other: (wall seconds in all, commands that failed)."""
    failed = 0
    start = time.monotonic()
    for cmd in commands:
        done = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        failed += done.returncode != 0
    return time.monotonic() - start, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True, help="vidmill-cli executable")
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE", help="also put the report into FILE")
    parser.add_argument("folder")
    args = parser.parse_args()

    files = sorted(os.path.join(args.folder, name) for name in os.listdir(args.folder))
    pictures = [f for f in files if not f.endswith((".mp3", ".wav"))]
    out = os.path.join(args.work, "thumbnails")
    os.makedirs(out, exist_ok=True)

    def bmp(tool, path):
        return os.path.join(out, f"{tool}-{os.path.basename(path)}.bmp")

    measures = [
        ("vidmill-cli probe, one process per file", "probe", len(files),
         [[args.cli, "probe", f] for f in files]),
        ("vidmill-cli probe, one process for all files", "probe-all", len(files),
         [[args.cli, "probe"] + files]),
        ("ffprobe -show_format -show_streams, one process per file", "ffprobe", len(files),
         [[args.ffprobe, "-v", "error", "-show_format", "-show_streams", f] for f in files]),
        ("vidmill-cli thumbnail, one process per file", "thumbnail", len(pictures),
         [[args.cli, "thumbnail", f, bmp("vidmill", f)] for f in pictures]),
        ("ffmpeg -frames:v 1 to BMP, one process per file", "ffmpeg", len(pictures),
         [[args.ffmpeg, "-nostdin", "-v", "error", "-y", "-i", f, "-frames:v", "1", bmp("ffmpeg", f)]
          for f in pictures]),
    ]
    per_file = {key: [] for _, key, _, _ in measures}
    failures = 0
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    for run in range(1, args.runs + 1):
        for title, key, count, commands in measures:
            wall, failed = timed(commands)
            failures += failed
            per_file[key].append(wall / count * 1000.0)
            print(f"probe: run {run} {title}: {wall:6.2f} s, {wall / count * 1000.0:6.2f} ms a file"
                  + (f", {failed} FAILED" if failed else ""), file=sys.stderr, flush=True)

    med = {key: statistics.median(values) for key, values in per_file.items()}
    share = med["probe"] / med["ffprobe"]
    now = datetime.datetime.now(datetime.timezone.utc)
    lines = [SECTION, "", f"Date: {now.strftime('%Y-%m-%d %H:%M')} UTC", "", "Machine:", ""]
    lines += machine_lines()
    lines += [f"- Load average before the runs: {load_before}", "",
              f"Versions: vidmill-cli {args.cli} (source revision {git_revision(args.repo)}); "
              f"{tool_version([args.ffprobe, '-hide_banner', '-version'])}", "",
              f"{len(files)} files, copies of eight 4-second sources (640x360 H.264 + AAC in MP4 and "
              "Matroska, MPEG-4 + MP3 in AVI, MPEG-2 + MP2 in MPEG-TS, ProRes + PCM in MOV, VP9 + Opus "
              "in WebM, MP3, WAV); thumbnails of the "
              f"{len(pictures)} with pictures. Runs: {args.runs}, the tools alternating; figures are "
              "medians of the runs, in milliseconds a file, process start included.", "",
              "| Measure | ms a file |", "|---|---:|"]
    for title, key, _, _ in measures:
        lines.append(f"| {title} | {med[key]:.2f} |")
    shown = f"**{share:.2f}**" if share > TARGET else f"{share:.2f}"
    lines += ["", f"vidmill-cli probe / ffprobe, one process per file each: {shown} (target: at most "
              f"{TARGET:.2f}).", ""]
    report = "\n".join(lines)
    print(report)
    if args.write:
        write_report(args.write, report)
        print(f"probe: report written to {args.write}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
