#!/usr/bin/env python3
"""Tone-mapping benchmark: the HLG source into H.264 1080p (libx264 veryfast, 8-bit) by
vidmill-transcode and by the ffmpeg command line given the filter chain vidmill-transcode
builds for itself, alternating the two; medians of wall time, CPU time and peak memory,
and the output's colour tags checked.

Called by bench/tonemap.sh, which checks the tools and generates the source first.
Standard library only.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import fmt, fmt_ratio, git_revision, measure, publish, ratio, report_head, tool_version  # noqa: E402

SECTION = "# Tone-mapping benchmark"
TARGET = 1.00  # wall and CPU, ours / ffmpeg

# The chain the transcoder builds for an HLG source going into an 8-bit output.
CHAIN = ("zscale=tin=arib-std-b67:pin=2020:min=2020_ncl:rin=limited:t=linear:npl=100:p=709,format=gbrpf32le,"
         "tonemap=tonemap=mobius:desat=0,zscale=tin=linear:pin=709:t=709:m=709:r=limited,format=yuv420p")
VIDEO_OURS = ["-an", "-vcodec", "libx264", "-preset", "veryfast", "-b", "6000", "-pix_fmt", "yuv420p"]
VIDEO_THEIRS = ["-an", "-vf", CHAIN, "-c:v", "libx264", "-preset", "veryfast", "-b:v", "6000k",
                "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv"]


def tags(ffprobe, path):
    """The output's codec, size, pixel format and colour tags, or None when unreadable."""
    out = subprocess.run(
        [ffprobe, "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,pix_fmt,color_primaries,color_transfer,color_space", "-of", "json", path],
        stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if out.returncode != 0:
        return None
    streams = json.loads(out.stdout).get("streams", [])
    return streams[0] if streams else None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--threads", default="2")
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE")
    args = parser.parse_args()

    commands = {
        "ours": [args.tool, "-y", "-threads", args.threads, "-i", args.source] + VIDEO_OURS
        + [os.path.join(args.work, "ours.mp4")],
        "ffmpeg": [args.ffmpeg, "-nostdin", "-hide_banner", "-nostats", "-y", "-threads", args.threads,
                   "-i", args.source] + VIDEO_THEIRS + ["-threads", args.threads, os.path.join(args.work, "ffmpeg.mp4")],
    }
    expected = {"codec_name": "h264", "width": 1920, "height": 1080, "pix_fmt": "yuv420p",
                "color_primaries": "bt709", "color_transfer": "bt709", "color_space": "bt709"}
    results = {name: [] for name in commands}
    problems = []
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    for run in range(1, args.runs + 1):
        for name, cmd in commands.items():
            status, wall, cpu, rss = measure(cmd, os.path.join(args.work, f"{name}-{run}.log"))
            found = tags(args.ffprobe, cmd[-1]) or {}
            wrong = {k: found.get(k) for k, v in expected.items() if found.get(k) != v}
            if status != 0 or wrong:
                problems.append(f"{name} run {run}: exit {status}, unexpected {wrong}")
                continue
            results[name].append((wall, cpu, rss / 1024.0))
            print(f"tonemap: run {run} {name}: wall {wall:.2f} s, CPU {cpu:.2f} s, peak {rss / 1024.0:.1f} MiB",
                  file=sys.stderr, flush=True)

    def med(name, index):
        values = [r[index] for r in results[name]]
        return statistics.median(values) if values else None

    load_after = " ".join(f"{x:.2f}" for x in os.getloadavg())
    lines = report_head(SECTION, f"{load_before}; after: {load_after}")
    lines += [f"Versions: vidmill-transcode {args.tool} (source revision {git_revision(args.repo)}); "
              f"{tool_version([args.ffmpeg, '-hide_banner', '-version'])}", "",
              "Source: 1920x1080, 25 fps, 10-bit HEVC (x265 ultrafast) tagged BT.2020 / HLG (lavfi "
              f"testsrc2). Output: H.264 (x264 veryfast) 6000 kbit/s, 8-bit, BT.709 tags. Runs: {args.runs}, "
              f"alternating; codec threads: {args.threads} on both. ffmpeg gets `-vf {CHAIN}`.", "",
              "| Tool | Wall (s) | CPU (s) | Peak (MiB) | Runs ok |", "|---|---:|---:|---:|:---:|"]
    for name in commands:
        lines.append(f"| {name} | {fmt(med(name, 0))} | {fmt(med(name, 1))} | {fmt(med(name, 2), 1)} "
                     f"| {len(results[name])}/{args.runs} |")
    lines.append("")
    lines.append(f"Ratios ours / ffmpeg (target at most {TARGET:.2f}): wall "
                 f"{fmt_ratio(ratio(med('ours', 0), med('ffmpeg', 0)), TARGET)}, CPU "
                 f"{fmt_ratio(ratio(med('ours', 1), med('ffmpeg', 1)), TARGET)}.")
    lines += [""] + [f"- failed: {p}" for p in problems] + ([""] if problems else [])
    publish("\n".join(lines), args.write, "tonemap")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
