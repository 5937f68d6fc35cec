#!/usr/bin/env python3
"""Runs the conversion jobs with vidmill-transcode and with the ffmpeg command line,
alternating the two, and reports the medians of wall time, CPU time and peak memory.

Called by bench/run.sh, which checks the tools and generates the source first.
Standard library only.
"""

import argparse
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field

# Ratio targets ours/ffmpeg.
TARGET_WALL = 1.00
TARGET_CPU = 1.00
TARGET_RSS = 1.20

DURATION_TOLERANCE = 0.5  # seconds between output and source duration


@dataclass
class Job:
    key: str
    title: str
    ext: str
    ours: list  # options in the old dialect, between the input and the output name
    theirs: list  # the same settings for the ffmpeg command line of today
    vcodec: str
    acodec: str
    width: int
    height: int


def audio_opts_ours(codec, kbits):
    return ["-acodec", codec, "-ab", str(kbits), "-ar", "44100", "-ac", "2"]


def audio_opts_theirs(codec, kbits):
    return ["-c:a", codec, "-b:a", f"{kbits}k", "-ar", "44100", "-ac", "2"]


JOBS = [
    Job("a", "MPEG-4 + MP3 in AVI, 640x360", "avi",
        ["-vcodec", "mpeg4", "-b", "768", "-s", "640x360"]
        + audio_opts_ours("libmp3lame", 128),
        ["-c:v", "mpeg4", "-b:v", "768k", "-s", "640x360"]
        + audio_opts_theirs("libmp3lame", 128),
        "mpeg4", "mp3", 640, 360),
    Job("b", "H.264 (x264 veryfast) + AAC in MP4, 1280x720", "mp4",
        ["-vcodec", "libx264", "-preset", "veryfast", "-b", "2000", "-s", "1280x720"]
        + audio_opts_ours("aac", 128),
        ["-c:v", "libx264", "-preset", "veryfast", "-b:v", "2000k", "-s", "1280x720"]
        + audio_opts_theirs("aac", 128),
        "h264", "aac", 1280, 720),
    Job("c", "Stream copy into MKV", "mkv",
        ["-vcodec", "copy", "-acodec", "copy"],
        ["-c:v", "copy", "-c:a", "copy"],
        "h264", "aac", 1280, 720),
    Job("d", "Letterboxed 320x240 (320x180 + 30 px bands), MPEG-4 + MP3 in AVI", "avi",
        ["-vcodec", "mpeg4", "-b", "300", "-s", "320x180", "-padtop", "30", "-padbottom", "30"]
        + audio_opts_ours("libmp3lame", 96),
        ["-vf", "scale=320:180,pad=320:240:0:30", "-c:v", "mpeg4", "-b:v", "300k"]
        + audio_opts_theirs("libmp3lame", 96),
        "mpeg4", "mp3", 320, 240),
]


def command_ours(tool, job, threads, src, out):
    # -threads applies to every codec context created after it: the decoders of the
    # input and the encoders of the output.
    return [tool, "-y", "-threads", threads, "-i", src] + job.ours + [out]


def command_theirs(ffmpeg, job, threads, src, out):
    # -threads before -i sets the decoders, after it the encoders.
    return ([ffmpeg, "-nostdin", "-hide_banner", "-nostats", "-y", "-threads", threads, "-i", src]
            + job.theirs + ["-threads", threads, out])


@dataclass
class Run:
    wall: float = 0.0
    cpu: float = 0.0
    rss_kib: int = 0
    ok: bool = False
    problem: str = ""


@dataclass
class Tally:
    runs: dict = field(default_factory=lambda: {"ours": [], "ffmpeg": []})


def measure(cmd, log_path):
    """Runs cmd and returns (exit status, wall s, user+sys s, max RSS KiB) of that process."""
    with open(log_path, "wb") as log:
        start = time.monotonic()
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        # wait4 gives the resource use of this one child, not of all children so far.
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
    return proc.returncode, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def probe(ffprobe, path):
    out = subprocess.run(
        [ffprobe, "-v", "error", "-show_entries",
         "format=duration:stream=codec_type,codec_name,width,height", "-of", "json", path],
        stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if out.returncode != 0:
        return None, out.stderr.strip() or "ffprobe failed"
    return json.loads(out.stdout), ""


def check_output(ffprobe, job, path, src_duration):
    """Returns an empty text when the output has the expected streams, size and length."""
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        return "no output file"
    info, err = probe(ffprobe, path)
    if info is None:
        return err
    streams = info.get("streams", [])
    video = [s for s in streams if s.get("codec_type") == "video"]
    audio = [s for s in streams if s.get("codec_type") == "audio"]
    problems = []
    if not video:
        problems.append("no video stream")
    else:
        v = video[0]
        if v.get("codec_name") != job.vcodec:
            problems.append(f"video codec {v.get('codec_name')}, expected {job.vcodec}")
        if (v.get("width"), v.get("height")) != (job.width, job.height):
            problems.append(f"frame size {v.get('width')}x{v.get('height')}, "
                            f"expected {job.width}x{job.height}")
    if not audio:
        problems.append("no audio stream")
    elif audio[0].get("codec_name") != job.acodec:
        problems.append(f"audio codec {audio[0].get('codec_name')}, expected {job.acodec}")
    try:
        duration = float(info.get("format", {}).get("duration", "nan"))
    except ValueError:
        duration = float("nan")
    if not abs(duration - src_duration) <= DURATION_TOLERANCE:
        problems.append(f"duration {duration:.2f} s, source {src_duration:.2f} s")
    return "; ".join(problems)


def log_tail(path, lines=8):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace").splitlines()
    except OSError:
        return ""
    return "\n".join("    " + line for line in text[-lines:])


def median_of(runs, attr):
    values = [getattr(r, attr) for r in runs if r.ok]
    return statistics.median(values) if values else None


def ratio(a, b):
    if a is None or b is None or b <= 0:
        return None
    return a / b


def fmt(value, digits=2):
    return "n/a" if value is None else f"{value:.{digits}f}"


def fmt_ratio(value, target):
    if value is None:
        return "n/a"
    text = f"{value:.2f}"
    return f"**{text}**" if value > target else text


def machine_lines():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = "unknown"
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    mem = f"{int(line.split()[1]) / (1024 * 1024):.1f} GiB"
                    break
    except OSError:
        pass
    system = platform.platform()
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    system = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    cores = os.cpu_count()
    usable = len(os.sched_getaffinity(0))
    core_text = f"{cores}" if usable == cores else f"{cores} ({usable} usable by this process)"
    return [f"- CPU: {model}, {core_text} logical cores",
            f"- Memory: {mem}",
            f"- System: {system}, kernel {platform.release()}"]


def tool_version(cmd):
    try:
        out = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        first = (out.stdout or out.stderr).splitlines()
        return first[0].strip() if first else "unknown"
    except OSError:
        return "unknown"


def git_revision(repo):
    try:
        rev = subprocess.run(["git", "-C", repo, "describe", "--always", "--dirty"],
                             capture_output=True, text=True)
        return rev.stdout.strip() or "unknown"
    except OSError:
        return "unknown"


def write_report(path, report):
    """Puts the report into the file in place of the section with the same title (its first
    line, a "# " heading), or after the other sections; the other sections are kept."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        text = ""
    sections = [part for part in re.split(r"(?m)^(?=# )", text) if part.strip()]
    title = report.split("\n", 1)[0]
    replaced = False
    for i, section in enumerate(sections):
        if section.split("\n", 1)[0] == title:
            sections[i] = report
            replaced = True
    if not replaced:
        sections.append(report)
    with open(path, "w") as f:
        f.write("\n\n".join(part.rstrip("\n") for part in sections) + "\n")


def publish(report, path, name):
    """Prints the report and, when a path is given, puts it into that file (write_report)."""
    print(report)
    if path:
        write_report(path, report)
        print(f"{name}: report written to {path}", file=sys.stderr)


def report_head(title, load):
    """The first lines of a report: its title, the date, the machine and the load."""
    now = datetime.datetime.now(datetime.timezone.utc)
    lines = [title, "", f"Date: {now.strftime('%Y-%m-%d %H:%M')} UTC", "", "Machine:", ""]
    lines += machine_lines()
    lines += [f"- Load average before the runs: {load}", ""]
    return lines


def build_report(args, jobs, tallies, load_before):
    lines = report_head("# Benchmark: vidmill-transcode against the ffmpeg command line", load_before)
    lines.append("Versions:")
    lines.append("")
    lines.append(f"- vidmill-transcode: {args.tool} (source revision {git_revision(args.repo)})")
    lines.append(f"- ffmpeg: {tool_version([args.ffmpeg, '-hide_banner', '-version'])}")
    lines.append("")
    lines.append(f"Source: {args.duration:g} s, 1280x720, 25 fps, H.264 (x264 medium) + AAC 128 kbit/s "
                 "stereo 44.1 kHz in MP4 (lavfi testsrc2 + sine). "
                 f"Runs per tool and job: {args.runs}, alternating vidmill-transcode and ffmpeg. "
                 f"Codec threads: {args.threads} on both. Figures are medians of the successful runs; "
                 "CPU is user + system time, peak memory the maximum resident set size of the process.")
    lines.append("")
    lines.append("| Job | Wall ours (s) | Wall ffmpeg (s) | Wall ratio | CPU ours (s) | CPU ffmpeg (s) "
                 "| CPU ratio | Peak ours (MiB) | Peak ffmpeg (MiB) | Peak ratio | Runs ok (ours/ffmpeg) "
                 "| Targets |")
    lines.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|:---:|")
    all_met = True
    for job in jobs:
        ours = tallies[job.key].runs["ours"]
        theirs = tallies[job.key].runs["ffmpeg"]
        w = (median_of(ours, "wall"), median_of(theirs, "wall"))
        c = (median_of(ours, "cpu"), median_of(theirs, "cpu"))
        m = tuple(None if x is None else x / 1024 for x in
                  (median_of(ours, "rss_kib"), median_of(theirs, "rss_kib")))
        rw, rc, rm = ratio(*w), ratio(*c), ratio(*m)
        ok_ours = sum(r.ok for r in ours)
        ok_theirs = sum(r.ok for r in theirs)
        complete = ok_ours == len(ours) and ok_theirs == len(theirs)
        met = (complete and None not in (rw, rc, rm)
               and rw <= TARGET_WALL and rc <= TARGET_CPU and rm <= TARGET_RSS)
        all_met = all_met and met
        lines.append(
            f"| ({job.key}) {job.title} | {fmt(w[0])} | {fmt(w[1])} | {fmt_ratio(rw, TARGET_WALL)} "
            f"| {fmt(c[0])} | {fmt(c[1])} | {fmt_ratio(rc, TARGET_CPU)} "
            f"| {fmt(m[0], 1)} | {fmt(m[1], 1)} | {fmt_ratio(rm, TARGET_RSS)} "
            f"| {ok_ours}/{len(ours)} · {ok_theirs}/{len(theirs)} | {'met' if met else 'missed'} |")
    lines.append("")
    lines.append(f"Targets: wall and CPU ratio at most {TARGET_WALL:.2f}, peak memory ratio at most "
                 f"{TARGET_RSS:.2f}; ratios above target are in bold. A run counts only when its "
                 "output has the expected codecs and frame size and lasts within "
                 f"{DURATION_TOLERANCE} s of the source. "
                 + ("All targets met." if all_met else "Not every target is met."))
    lines.append("")
    lines.append("Command lines (IN is the source, OUT the output file):")
    lines.append("")
    for job in jobs:
        ours = command_ours("vidmill-transcode", job, args.threads, "IN", f"OUT.{job.ext}")
        theirs = command_theirs("ffmpeg", job, args.threads, "IN", f"OUT.{job.ext}")
        lines.append(f"- ({job.key}) `{' '.join(ours)}`")
        lines.append(f"  `{' '.join(theirs)}`")
    lines.append("")
    return "\n".join(lines), all_met


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True, help="vidmill-transcode executable")
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True, help="folder for outputs and logs")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--threads", default="2")
    parser.add_argument("--jobs", default="abcd", help="letters of the jobs to run")
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE", help="also write the report to FILE")
    args = parser.parse_args()

    jobs = [j for j in JOBS if j.key in args.jobs]
    if not jobs:
        parser.error("no job selected")
    info, err = probe(args.ffprobe, args.source)
    if info is None:
        print(f"bench: cannot probe the source {args.source}: {err}", file=sys.stderr)
        return 2
    args.duration = float(info["format"]["duration"])

    out_dir = os.path.join(args.work, "out")
    log_dir = os.path.join(args.work, "logs")
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(log_dir, exist_ok=True)

    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    tallies = {j.key: Tally() for j in jobs}
    failures = 0
    for job in jobs:
        for i in range(1, args.runs + 1):
            for tool in ("ours", "ffmpeg"):
                out = os.path.join(out_dir, f"{job.key}-{tool}.{job.ext}")
                log = os.path.join(log_dir, f"{job.key}-{tool}-{i}.log")
                if os.path.exists(out):
                    os.remove(out)
                if tool == "ours":
                    cmd = command_ours(args.tool, job, args.threads, args.source, out)
                else:
                    cmd = command_theirs(args.ffmpeg, job, args.threads, args.source, out)
                status, wall, cpu, rss = measure(cmd, log)
                run = Run(wall, cpu, rss)
                if status != 0:
                    run.problem = f"exit status {status}"
                else:
                    run.problem = check_output(args.ffprobe, job, out, args.duration)
                run.ok = not run.problem
                tallies[job.key].runs[tool].append(run)
                name = "vidmill" if tool == "ours" else "ffmpeg "
                verdict = "ok" if run.ok else f"FAILED: {run.problem}"
                print(f"bench: ({job.key}) run {i} {name} wall {wall:7.2f} s  cpu {cpu:7.2f} s  "
                      f"peak {rss / 1024:7.1f} MiB  {verdict}", file=sys.stderr, flush=True)
                if not run.ok:
                    failures += 1
                    tail = log_tail(log)
                    if tail:
                        print(f"bench: last lines of {log}:\n{tail}", file=sys.stderr)

    report, _ = build_report(args, jobs, tallies, load_before)
    publish(report, args.write, "bench")
    if failures:
        print(f"bench: {failures} run(s) failed; logs in {log_dir}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
