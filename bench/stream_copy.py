#!/usr/bin/env python3
"""Stream copy: converts one generated 1080p H.264/AAC MKV with vidmill-cli into the
"MP4 (H.264) Video" profile with its streams copied, with them re-encoded (--no-copy),
and with HandBrakeCLI at the equivalent settings; then into a device profile whose level
the source exceeds, with copying on (it re-encodes) and off. Reports median wall and CPU
times and checks that the copy kept the source's video packets.

Called by bench/stream-copy.sh, which checks the tools and generates the source first.
Standard library only.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import git_revision, measure, probe, publish, report_head, tool_version  # noqa: E402

SECTION = "# Stream copy benchmark"
SPEEDUP_TARGET = 50.0  # the copy against either re-encode


def video_hashes(ffmpeg, path):
    """The video stream's packet count and hash (ffmpeg -f streamhash), or None."""
    count = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True)
    digest = subprocess.run([ffmpeg, "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy",
                             "-f", "streamhash", "-hash", "sha256", "-"],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if count.returncode != 0 or digest.returncode != 0:
        return None
    return count.stdout.strip(), digest.stdout.strip().split("=", 1)[-1]


class Tool:
    def __init__(self, name, label, command):
        self.name = name
        self.label = label
        self.command = command  # (output folder) -> argument list
        self.walls = []
        self.failed = 0


def run_tool(tool, work, src_duration, ffprobe):
    out_dir = os.path.join(work, "out-" + tool.name)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    status, wall, _, _ = measure(tool.command(out_dir), os.path.join(work, tool.name + ".log"))
    outputs = [os.path.join(out_dir, f) for f in os.listdir(out_dir)]
    info = probe(ffprobe, outputs[0])[0] if status == 0 and len(outputs) == 1 else None
    if info is None or abs(float(info["format"]["duration"]) - src_duration) > 0.5:
        tool.failed += 1
        print(f"copy: {tool.label}: FAILED (exit status {status})", file=sys.stderr)
        return None
    tool.walls.append(wall)
    print(f"copy: {tool.label}: {wall:.2f} s", file=sys.stderr, flush=True)
    return outputs[0]


def median(values):
    return statistics.median(values) if values else None


def fmt(value):
    return "n/a" if value is None else f"{value:.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--handbrake", required=True)
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--work", required=True)
    parser.add_argument("--repo", default=".")
    parser.add_argument("--programs", required=True, help="the folder with the built profiles and languages")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--write", metavar="FILE")
    parser.add_argument("source")
    args = parser.parse_args()

    info, err = probe(args.ffprobe, args.source)
    if info is None:
        print(f"copy: cannot probe {args.source}: {err}", file=sys.stderr)
        return 2
    src_duration = float(info["format"]["duration"])
    source_video = video_hashes(args.ffmpeg, args.source)

    # A program folder of its own: the settings and log the runs write stay in the work folder.
    programs = os.path.join(args.work, "program")
    os.makedirs(programs, exist_ok=True)
    for data in ("profiles", "lang"):
        link = os.path.join(programs, data)
        if not os.path.exists(link):
            os.symlink(os.path.join(os.path.abspath(args.programs), data), link)

    def ours(profile, *switches):
        return lambda out: [args.cli, "--program-folder", programs, "convert", "--profile", profile,
                            *switches, "--output", out, args.source]

    # The profile's settings: x264 at its default preset, CRF 23, the source's frame size,
    # yuv420p; AAC 160 kbit/s stereo 44.1 kHz.
    handbrake = Tool("handbrake", "HandBrakeCLI", lambda out: [
        args.handbrake, "-i", args.source, "-o", os.path.join(out, "source.mp4"), "-f", "av_mp4",
        "-e", "x264", "--encoder-preset", "medium", "-q", "23", "--crop-mode", "none", "--non-anamorphic",
        "-E", "av_aac", "-B", "160", "-R", "44.1", "-6", "stereo"])
    copy = Tool("copy", "vidmill-cli, copy", ours("prof_mp4_h264", "--copy"))
    encode = Tool("encode", "vidmill-cli, --no-copy", ours("prof_mp4_h264", "--no-copy"))
    device_on = Tool("device-copy", "vidmill-cli device, copy on", ours("prof_android_1080p", "--copy"))
    device_off = Tool("device-encode", "vidmill-cli device, --no-copy", ours("prof_android_1080p", "--no-copy"))
    tools = [copy, encode, handbrake, device_on, device_off]

    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    copied_kept = None
    for _ in range(args.runs):
        for tool in tools:
            output = run_tool(tool, args.work, src_duration, args.ffprobe)
            if tool is copy and output is not None:
                kept = video_hashes(args.ffmpeg, output) == source_video
                copied_kept = kept if copied_kept is None else copied_kept and kept

    copy_wall = median(copy.walls)
    lines = report_head(SECTION, load_before)
    lines += ["Versions:", "",
              f"- vidmill-cli: {args.cli} (source revision {git_revision(args.repo)})",
              f"- HandBrakeCLI: {tool_version([args.handbrake, '--version'])}",
              "",
              f"Source: {src_duration:g} s, 1920x1080, 25 fps, H.264 High (x264 veryfast, 1.8 Mbit/s, tagged "
              "level 4.2) + AAC 128 kbit/s stereo 44.1 kHz in MKV (lavfi testsrc2 with temporal noise, + sine). "
              f"Runs per row: {args.runs}, the rows taking turns. Figures are medians of the successful runs' "
              "wall times. The codecs choose their threads. (CPU times are left out: the conversions run in "
              "worker processes whose time is not counted to vidmill-cli's.)",
              "", "| Row | Profile | Wall (s) | Copy faster by | Runs ok |", "|---|---|---:|---:|:---:|"]
    for tool, profile in ((copy, "prof_mp4_h264"), (encode, "prof_mp4_h264"), (handbrake, "(equivalent)"),
                          (device_on, "prof_android_1080p"), (device_off, "prof_android_1080p")):
        wall = median(tool.walls)
        faster = ""
        if tool in (encode, handbrake) and wall and copy_wall:
            factor = wall / copy_wall
            faster = f"{factor:.1f}x" if factor >= SPEEDUP_TARGET else f"**{factor:.1f}x**"
        lines.append(f"| {tool.label} | {profile} | {fmt(wall)} | {faster} | "
                     f"{len(tool.walls)}/{len(tool.walls) + tool.failed} |")
    kept_text = {None: "not checked (no copy succeeded)", True: "yes", False: "**no**"}[copied_kept]
    lines += ["", f"Target: the copy at least {SPEEDUP_TARGET:.0f} times faster (wall) than either re-encode "
              "(below it in bold); the device rows re-encode (the source's level 4.2 is above the profile's 4.1) "
              "and copying on is no slower than copying off.",
              f"Copied video unchanged (same packet count and ffmpeg streamhash SHA-256 as the source's, every "
              f"run): {kept_text}.", ""]
    report = "\n".join(lines)
    publish(report, args.write, "copy")
    failed = sum(tool.failed for tool in tools)
    return 1 if failed or copied_kept is False else 0


if __name__ == "__main__":
    sys.exit(main())
