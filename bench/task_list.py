#!/usr/bin/env python3
"""Task list benchmark: the time to add generated files to the window program's task list
and the window thread's time for one state change, with the list saved on every change
and without (vidmill-task-list-bench, offscreen), the two alternating.
Called by bench/task-list.sh, which makes the files first. Standard library only.
"""
import argparse
import glob
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import git_revision, publish, report_head  # noqa: E402

SECTION = "# Task list benchmark"
LINE = re.compile(r"(\d+) files added in (\d+) ms; one state change ([\d.]+) ms, the window thread busy at most "
                  r"([\d.]+) ms \(median of (\d+) changes; longest ([\d.]+) ms\)")
TARGET_MS = 5.0


def run(bench, files, saving):
    command = [bench] + ([] if saving else ["--no-saving"]) + files
    done = subprocess.run(command, capture_output=True, text=True)
    found = LINE.search(done.stdout)
    if done.returncode != 0 or not found:
        print(f"task-list: {'saving' if saving else 'not saving'} run failed: {done.stderr[-400:]}", file=sys.stderr)
        return None
    return {"add": int(found.group(2)) / 1000.0, "change": float(found.group(3)), "busy": float(found.group(4)),
            "longest": float(found.group(6))}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE")
    args = parser.parse_args()
    files = sorted(glob.glob(os.path.join(args.sources, "*")))
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    results = {True: [], False: []}
    failures = 0
    for number in range(1, args.runs + 1):
        for saving in (True, False):
            result = run(args.bench, files, saving)
            print(f"task-list: {'saving' if saving else 'not saving'} run {number}: {result}", file=sys.stderr,
                  flush=True)
            if result is None:
                failures += 1
            else:
                results[saving].append(result)

    def cell(values, key, form):
        return "n/a" if not values else form.format(statistics.median(v[key] for v in values))

    lines = report_head(SECTION, load_before)
    lines += [f"Versions: vidmill-task-list-bench {os.path.relpath(args.bench, args.repo)} (source revision "
              f"{git_revision(args.repo)})", "",
              f"{len(files)} names of one generated 1 s clip (320x240 H.264 + AAC) added to the task list of the "
              "window program (offscreen, a copy of the program folder, the default profile) as a user adds them; "
              "then ten tasks, one at a time, marked completed as a job's end marks them (state, change notice, "
              "row), each followed by a second of the event loop, in which the list is saved. \"Window thread "
              "busy\" is the longest single pass through the event loop in that second: the longest the window "
              f"could not answer. Medians of {args.runs} run(s) of each, alternating.", "",
              "| Task list | Adding the files (s) | One state change (ms) | Window thread busy after a change (ms) | "
              "Longest of the ten (ms) |", "|---|---:|---:|---:|---:|"]
    for saving in (True, False):
        values = results[saving]
        lines.append(f"| {'saved on every change' if saving else 'not saved'} | {cell(values, 'add', '{:.1f}')} | "
                     f"{cell(values, 'change', '{:.3f}')} | {cell(values, 'busy', '{:.1f}')} | "
                     f"{cell(values, 'longest', '{:.1f}')} |")
    met = None
    if results[True] and results[False]:
        extra = (statistics.median(v["busy"] for v in results[True])
                 - statistics.median(v["busy"] for v in results[False]))
        met = f"{extra:+.1f} ms: {'met' if extra <= TARGET_MS else '**missed**'}"
    lines += ["", f"Target: saving does not make the window slower to respond: the window thread busy at most "
              f"{TARGET_MS:.0f} ms more per change than without saving (the file itself is written on a thread of "
              f"its own; the text of the list is made on the window thread): {met or 'n/a'}.", ""]
    publish("\n".join(lines), args.write, "task-list")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
