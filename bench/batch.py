#!/usr/bin/env python3
"""Batch benchmark: generated clips converted with one catalogue profile ("DivX Movie")
as vidmill jobs, two at a time (vidmill-batch-bench: encoder registry and polling, as the
task manager runs them), against the same conversions run one after the other by the
ffmpeg command line with the same settings. Our batch runs three times: with the codec
threads the task manager gives each job (the cores shared among the jobs that run at once),
with the threads the libraries choose, and with one thread per job.

Called by bench/batch.sh, which checks the tools and generates the clips first.
Standard library only.
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import (Job, check_output, git_revision, measure, probe, publish, report_head,  # noqa: E402
                   tool_version)

TARGET = 0.90  # batch wall time / sequential ffmpeg wall time
BATCH_SECTION = "# Batch benchmark"
PROFILE = "DivX Movie"
# The profile's settings ("-vcodec mpeg4 -vtag DX50 -qscale 4 -pix_fmt yuv420p -acodec
# libmp3lame -ab 128 -ar 44100 -ac 2", source frame size) for the ffmpeg command line of today.
FFMPEG_SETTINGS = ["-c:v", "mpeg4", "-vtag", "DX50", "-q:v", "4", "-pix_fmt", "yuv420p",
                   "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"]


def clear(folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))


def run_ours(args, threads, out_dir, log):
    clear(out_dir)
    cmd = [args.driver, "--profiles", args.profiles, "--profile", PROFILE, "--output", out_dir,
           "--parallel", str(args.parallel), "--threads", str(threads)] + args.clips
    status, wall, cpu, _ = measure(cmd, log)
    return status, wall, cpu


def run_ffmpeg(args, out_dir, log_dir, run):
    clear(out_dir)
    wall = cpu = 0.0
    for clip in args.clips:
        name = os.path.splitext(os.path.basename(clip))[0] + ".avi"
        cmd = [args.ffmpeg, "-nostdin", "-hide_banner", "-nostats", "-y", "-i", clip] + FFMPEG_SETTINGS \
            + [os.path.join(out_dir, name)]
        status, w, c, _ = measure(cmd, os.path.join(log_dir, f"ffmpeg-{run}-{name}.log"))
        wall += w
        cpu += c
        if status != 0:
            return status, wall, cpu
    return 0, wall, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True, help="vidmill-batch-bench executable")
    parser.add_argument("--profiles", required=True, help="the profile catalogue folder")
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--parallel", type=int, default=2)
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE", help="also put the report into FILE's batch section")
    parser.add_argument("clips", nargs="+")
    args = parser.parse_args()

    info, err = probe(args.ffprobe, args.clips[0])
    if info is None:
        print(f"batch: cannot probe {args.clips[0]}: {err}", file=sys.stderr)
        return 2
    video = [s for s in info["streams"] if s.get("codec_type") == "video"][0]
    width, height = video["width"], video["height"]
    duration = float(info["format"]["duration"])

    expected = Job("batch", PROFILE, "avi", [], [], "mpeg4", "mp3", width, height)
    log_dir = os.path.join(args.work, "logs")
    os.makedirs(log_dir, exist_ok=True)
    configs = [("vidmill, cores shared among the jobs (default)", "shared"),
               ("vidmill, library-chosen threads", "auto"), ("vidmill, one thread per job", "one"),
               ("ffmpeg, one run after the other", "ffmpeg")]
    walls = {key: [] for _, key in configs}
    cpus = {key: [] for _, key in configs}
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    failures = 0
    for run in range(1, args.runs + 1):
        for title, key in configs:
            out_dir = os.path.join(args.work, f"out-{key}")
            if key == "ffmpeg":
                status, wall, cpu = run_ffmpeg(args, out_dir, log_dir, run)
            else:
                threads = {"shared": "shared", "auto": 0, "one": 1}[key]
                status, wall, cpu = run_ours(args, threads, out_dir,
                                             os.path.join(log_dir, f"{key}-{run}.log"))
            problems = [] if status == 0 else [f"exit status {status}"]
            outputs = sorted(os.listdir(out_dir)) if os.path.isdir(out_dir) else []
            if len(outputs) != len(args.clips):
                problems.append(f"{len(outputs)} outputs for {len(args.clips)} clips")
            for name in outputs:
                problem = check_output(args.ffprobe, expected, os.path.join(out_dir, name), duration)
                if problem:
                    problems.append(f"{name}: {problem}")
            verdict = "ok" if not problems else "FAILED: " + "; ".join(problems)
            print(f"batch: run {run} {title}: wall {wall:7.2f} s  cpu {cpu:7.2f} s  {verdict}",
                  file=sys.stderr, flush=True)
            if problems:
                failures += 1
            else:
                walls[key].append(wall)
                cpus[key].append(cpu)

    def med(values):
        return statistics.median(values) if values else None

    peer = med(walls["ffmpeg"])
    lines = report_head(BATCH_SECTION, load_before)
    lines += [f"Versions: vidmill-batch-bench {args.driver} (source revision {git_revision(args.repo)}); "
              f"{tool_version([args.ffmpeg, '-hide_banner', '-version'])}", "",
              f"{len(args.clips)} clips of {duration:g} s, {width}x{height}, 25 fps, H.264 + AAC stereo "
              f"in MP4 (lavfi testsrc2 + sine), converted with the \"{PROFILE}\" profile: vidmill runs "
              f"{args.parallel} jobs at a time (polled every 100 ms), ffmpeg runs the same settings once per "
              f"clip, one after the other, with its own thread choice. Runs: {args.runs}; figures are "
              "medians of the runs whose every output has MPEG-4 + MP3 at the source's size and length.", "",
              "| Batch | Wall (s) | CPU (s) | Wall / ffmpeg sequential |", "|---|---:|---:|---:|"]
    for title, key in configs:
        wall, cpu = med(walls[key]), med(cpus[key])
        share = None if wall is None or not peer else wall / peer
        shown = "n/a" if share is None else (f"**{share:.2f}**" if share > TARGET and key != "ffmpeg"
                                              else f"{share:.2f}")
        lines.append(f"| {title} | {'n/a' if wall is None else f'{wall:.2f}'} "
                     f"| {'n/a' if cpu is None else f'{cpu:.2f}'} | {shown} |")
    lines += ["", f"Target: the batch at most {TARGET:.2f} x the sequential ffmpeg wall time "
              "(ratios above it in bold).", ""]
    report = "\n".join(lines)
    publish(report, args.write, "batch")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
