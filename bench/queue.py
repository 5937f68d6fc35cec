#!/usr/bin/env python3
"""Queue benchmark: batches of short files, where the time between conversions counts,
through vidmill-cli and through the window program's task list (offscreen), two at a time,
against the same conversions run one after the other by the ffmpeg command line with the
profile's settings. One clip alone is also timed against vidmill-transcode.
Called by bench/queue.sh, which checks the tools and generates the sources first.
Standard library only.
"""
import argparse
import glob
import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import git_revision, measure, publish, report_head, tool_version  # noqa: E402

SECTION = "# Queue benchmark"

# The profiles' settings for the ffmpeg command line of today (see data/profiles).
MP3 = ["-vn", "-c:a", "libmp3lame", "-b:a", "192k", "-ar", "44100", "-ac", "2"]
DIVX = ["-c:v", "mpeg4", "-vtag", "DX50", "-q:v", "4", "-pix_fmt", "yuv420p",
        "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"]
H264 = ["-c:v", "libx264", "-crf", "23", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "160k", "-ar", "44100", "-ac", "2"]
# vidmill-transcode takes the profiles' own option dialect.
DIVX_OURS = ["-vcodec", "mpeg4", "-vtag", "DX50", "-qscale", "4", "-pix_fmt", "yuv420p",
             "-acodec", "libmp3lame", "-ab", "128", "-ar", "44100", "-ac", "2"]

# (title, sources folder, profile key name, extension, ffmpeg settings, tasks at a time, target ratio)
BATCHES = [
    ("20 sound files of 20 s to \"MP3 Audio\"", "sound", "prof_mp3", "mp3", MP3, 2, 0.6),
    ("6 clips of 20 s, 1280x720, to \"DivX Movie\"", "clips720", "DivX Movie", "avi", DIVX, 2, 0.8),
    ("200 clips of 1 s, 640x360, to \"MP4 (H.264) Video\"", "short", "prof_mp4_h264", "mp4", H264, 2, 0.6),
]


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def outputs_ok(folder, count, ext):
    names = [n for n in os.listdir(folder) if not n.startswith(".")]
    return len(names) == count and all(n.endswith("." + ext) and os.path.getsize(os.path.join(folder, n)) > 0
                                       for n in names)


def run_ffmpeg(args, files, settings, ext, out, log):
    wall = 0.0
    for src in files:
        name = os.path.splitext(os.path.basename(src))[0] + "." + ext
        status, w, _, _ = measure([args.ffmpeg, "-nostdin", "-hide_banner", "-nostats", "-y", "-i", src]
                                  + settings + [os.path.join(out, name)], log)
        wall += w
        if status != 0:
            return None
    return wall


def run_tool(cmd, log):
    status, wall, _, _ = measure(cmd, log)
    return wall if status == 0 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("cli", "window", "transcode", "work"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE")
    args = parser.parse_args()
    sources = os.path.join(args.work, "sources")
    out = os.path.join(args.work, "out")
    logs = os.path.join(args.work, "logs")
    os.makedirs(logs, exist_ok=True)
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())

    rows = []
    failures = 0

    def timed(label, runs_of):
        nonlocal failures
        walls = []
        for run in range(1, args.runs + 1):
            wall = runs_of(run)
            print(f"queue: {label} run {run}: {'FAILED' if wall is None else f'{wall:.2f} s'}",
                  file=sys.stderr, flush=True)
            if wall is None:
                failures += 1
            else:
                walls.append(wall)
        return walls

    def cli_run(files, profile, ext, tasks, count):
        def one(run):
            fresh(out)
            wall = run_tool([args.cli, "convert", "--profile", profile, "--max-tasks", str(tasks),
                             "--output", out] + files, os.path.join(logs, f"cli-{run}.log"))
            return wall if wall is not None and outputs_ok(out, count, ext) else None
        return one

    def window_run(files, profile, ext, tasks, count):
        def one(run):
            fresh(out)
            wall = run_tool([args.window, "--profile", profile, "--max-tasks", str(tasks), "--output", out]
                            + files, os.path.join(logs, f"window-{run}.log"))
            return wall if wall is not None and outputs_ok(out, count, ext) else None
        return one

    for title, folder, profile, ext, settings, tasks, target in BATCHES:
        files = sorted(glob.glob(os.path.join(sources, folder, "*")))
        ff = timed(f"{folder} ffmpeg", lambda run: (fresh(out), run_ffmpeg(
            args, files, settings, ext, out, os.path.join(logs, f"ffmpeg-{run}.log")))[1])
        cli = timed(f"{folder} vidmill-cli", cli_run(files, profile, ext, tasks, len(files)))
        win = timed(f"{folder} window", window_run(files, profile, ext, tasks, len(files)))
        rows.append((title, tasks, ff, cli, win, target))

    clip = sorted(glob.glob(os.path.join(sources, "clips720", "*")))[:1]
    ff = timed("alone ffmpeg", lambda run: (fresh(out), run_ffmpeg(
        args, clip, DIVX, "avi", out, os.path.join(logs, f"alone-ffmpeg-{run}.log")))[1])
    tr = timed("alone vidmill-transcode", lambda run: (fresh(out), run_tool(
        [args.transcode, "-y", "-i", clip[0]] + DIVX_OURS + [os.path.join(out, "alone.avi")],
        os.path.join(logs, f"alone-transcode-{run}.log")))[1])
    cli = timed("alone vidmill-cli", cli_run(clip, "DivX Movie", "avi", 1, 1))
    win = timed("alone window", window_run(clip, "DivX Movie", "avi", 1, 1))

    def med(values):
        return statistics.median(values) if values else None

    def cell(values):
        if not values:
            return "n/a"
        return f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})"

    lines = report_head(SECTION, load_before)
    lines += [f"Versions: vidmill-cli {os.path.relpath(args.cli, args.repo)} (source revision "
              f"{git_revision(args.repo)}); "
              f"{tool_version([args.ffmpeg, '-hide_banner', '-version'])}", "",
              "Sources made with lavfi (testsrc2 + sine; H.264 + AAC in MP4, sound AAC in M4A). ffmpeg runs "
              "the profile's settings once per file, one after the other; vidmill-cli and the window "
              "program (vidmill-window-batch-bench, offscreen: files added to the task list, Start, until "
              "the batch ends) run 2 tasks at a time. Wall seconds of whole processes, median of "
              f"{args.runs} runs (lowest-highest).", "",
              "| Batch | ffmpeg, one after another | vidmill-cli | window program | vidmill-cli / ffmpeg | "
              "window / vidmill-cli | Target |", "|---|---:|---:|---:|---:|---:|---|"]
    for title, tasks, ff_walls, cli_walls, win_walls, target in rows:
        ratio = med(cli_walls) / med(ff_walls) if cli_walls and ff_walls else None
        window_ratio = med(win_walls) / med(cli_walls) if win_walls and cli_walls else None
        met = ratio is not None and ratio <= target and window_ratio is not None and window_ratio <= 1.10
        lines.append(f"| {title} | {cell(ff_walls)} | {cell(cli_walls)} | {cell(win_walls)} | "
                     f"{'n/a' if ratio is None else f'{ratio:.2f}'} | "
                     f"{'n/a' if window_ratio is None else f'{window_ratio:.2f}'} | "
                     f"<= {target:.1f}, window <= 1.10: {'met' if met else '**missed**'} |")
    alone_limit = med(tr) * 1.05 + 0.05 if tr else None
    alone_met = alone_limit is not None and cli and med(cli) <= alone_limit
    lines += ["", "One 20 s 1280x720 clip alone to \"DivX Movie\":", "",
              "| ffmpeg | vidmill-transcode | vidmill-cli | window program | Target |", "|---:|---:|---:|---:|---|",
              f"| {cell(ff)} | {cell(tr)} | {cell(cli)} | {cell(win)} | vidmill-cli within 5% + 50 ms of "
              f"vidmill-transcode: {'met' if alone_met else '**missed**'} |", ""]
    publish("\n".join(lines), args.write, "queue")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
