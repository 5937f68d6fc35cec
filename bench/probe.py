#!/usr/bin/env python3
"""Probe benchmark: every generated file probed by `vidmill-cli probe` and by ffprobe, and
its first picture written by `vidmill-cli thumbnail` and by ffmpeg, one process per file
(vidmill-cli probe also once for all files); per-file times, medians of the runs, the tools
alternating.

Called by bench/probe.sh, which checks the tools and generates the files first.
Standard library only.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import git_revision, publish, report_head, tool_version  # noqa: E402

SECTION = "# Probe benchmark"
TARGET = 1.00  # vidmill-cli probe per file / ffprobe per file


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(commands):
    """Runs the commands one after the other: (wall seconds in all, CPU seconds (user +
    system) in all, commands that failed). The CPU time holds on a busy machine, where
    the wall time also counts the waits for a core."""
    failed = 0
    start = time.monotonic()
    cpu_start = cpu_of_children()
    for cmd in commands:
        done = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        failed += done.returncode != 0
    return time.monotonic() - start, cpu_of_children() - cpu_start, failed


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
    wall_per_file = {key: [] for _, key, _, _ in measures}
    cpu_per_file = {key: [] for _, key, _, _ in measures}
    failures = 0
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    for run in range(1, args.runs + 1):
        for title, key, count, commands in measures:
            wall, cpu, failed = timed(commands)
            failures += failed
            wall_per_file[key].append(wall / count * 1000.0)
            cpu_per_file[key].append(cpu / count * 1000.0)
            print(f"probe: run {run} {title}: {wall:6.2f} s, {wall / count * 1000.0:6.2f} ms a file, "
                  f"CPU {cpu / count * 1000.0:6.2f} ms a file" + (f", {failed} FAILED" if failed else ""),
                  file=sys.stderr, flush=True)

    wall_med = {key: statistics.median(values) for key, values in wall_per_file.items()}
    cpu_med = {key: statistics.median(values) for key, values in cpu_per_file.items()}
    load_after = " ".join(f"{x:.2f}" for x in os.getloadavg())
    lines = report_head(SECTION, f"{load_before}; after: {load_after}")
    lines += [f"Versions: vidmill-cli {args.cli} (source revision {git_revision(args.repo)}); "
              f"{tool_version([args.ffprobe, '-hide_banner', '-version'])}", "",
              f"{len(files)} files, copies of eight 4-second sources (640x360 H.264 + AAC in MP4 and "
              "Matroska, MPEG-4 + MP3 in AVI, MPEG-2 + MP2 in MPEG-TS, ProRes + PCM in MOV, VP9 + Opus "
              "in WebM, MP3, WAV); thumbnails of the "
              f"{len(pictures)} with pictures. Runs: {args.runs}, the tools alternating; figures are "
              "medians of the runs, in milliseconds a file, process start included: wall time, and "
              "CPU time (user + system), which a busy machine does not inflate.", "",
              "| Measure | wall ms a file | CPU ms a file |", "|---|---:|---:|"]
    for title, key, _, _ in measures:
        lines.append(f"| {title} | {wall_med[key]:.2f} | {cpu_med[key]:.2f} |")
    lines.append("")
    for name, med in (("wall", wall_med), ("CPU", cpu_med)):
        share = med["probe"] / med["ffprobe"]
        shown = f"**{share:.2f}**" if share > TARGET else f"{share:.2f}"
        lines.append(f"vidmill-cli probe / ffprobe, one process per file each, {name} time: {shown} "
                     f"(target: at most {TARGET:.2f}).")
    lines.append("")
    report = "\n".join(lines)
    publish(report, args.write, "probe")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
