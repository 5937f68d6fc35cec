#!/usr/bin/env python3
"""Profile speed: converts one generated 1080p clip with each AV1, HEVC and H.264 profile
of the catalogue as a job (vidmill-batch-bench, one job at a time, library-chosen
threads) and reports the frames per second with the encoder settings the profile uses.
An AV1 profile below 10 frames per second on two cores needs a faster preset.

Called by bench/profile-speed.sh, which checks the tools and generates the clip first.
Standard library only.
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import git_revision, measure, probe, publish, report_head  # noqa: E402

SECTION = "# Profile speed"
AV1_TARGET = 10.0  # frames per second at 1080p on two cores
# The profiles measured: keep-size ones convert the 1080p clip as it is, the device ones
# at their default 1080p frame.
PROFILES = ["prof_mp4_h264", "prof_smart_tv", "prof_mp4_hevc", "prof_iphone_hevc_1080p", "prof_mp4_av1",
            "prof_webm_av1", "prof_webm_vp9"]


def profile_settings(folder, name):
    """The profile's video options as "-key value" text, in profile order."""
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".xml") or entry == "menu.xml":
            continue
        for profile in ET.parse(os.path.join(folder, entry)).getroot().iter("profile"):
            if profile.get("name") == name:
                return " ".join(f"-{p.get('key')} {p.get('def')}" for p in profile
                                if p.get("group") == "video" and p.get("key") and p.get("def"))
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True, help="vidmill-batch-bench executable")
    parser.add_argument("--profiles", required=True, help="the profile catalogue folder")
    parser.add_argument("--ffprobe", default="ffprobe")
    parser.add_argument("--work", required=True)
    parser.add_argument("--repo", default=".")
    parser.add_argument("--write", metavar="FILE", help="also put the report into FILE's profile speed section")
    parser.add_argument("--only", nargs="+", default=PROFILES, metavar="PROFILE",
                        help="measure these profiles instead of the default list")
    parser.add_argument("clip")
    args = parser.parse_args()

    info, err = probe(args.ffprobe, args.clip)
    if info is None:
        print(f"profile-speed: cannot probe {args.clip}: {err}", file=sys.stderr)
        return 2
    video = [s for s in info["streams"] if s.get("codec_type") == "video"][0]
    duration = float(info["format"]["duration"])
    load_before = " ".join(f"{x:.2f}" for x in os.getloadavg())
    rows = []
    failures = 0
    for name in args.only:
        out_dir = os.path.join(args.work, "out-" + name)
        os.makedirs(out_dir, exist_ok=True)
        for old in os.listdir(out_dir):
            os.remove(os.path.join(out_dir, old))
        cmd = [args.driver, "--profiles", args.profiles, "--profile", name, "--output", out_dir,
               "--parallel", "1", args.clip]
        status, wall, cpu, _ = measure(cmd, os.path.join(args.work, name + ".log"))
        outputs = os.listdir(out_dir)
        frames = None
        if status == 0 and len(outputs) == 1:
            out_info, _ = probe(args.ffprobe, os.path.join(out_dir, outputs[0]))
            streams = [s for s in (out_info or {}).get("streams", []) if s.get("codec_type") == "video"]
            if streams:
                frames = round(float(out_info["format"]["duration"]) * 25)  # the clip's 25 fps
                size = f"{streams[0]['width']}x{streams[0]['height']}"
                codec = streams[0]["codec_name"]
        if frames is None:
            failures += 1
            print(f"profile-speed: {name}: FAILED (exit status {status})", file=sys.stderr)
            rows.append(f"| {name} | n/a | n/a | n/a | n/a | failed | n/a |")
            continue
        fps = frames / wall
        # On a machine shared with other work the wall time says little; frames per
        # half a CPU second is the speed two idle cores would give at full use.
        fps_cpu = frames / (cpu / 2) if cpu > 0 else 0.0
        slow = codec == "av1" and max(fps, fps_cpu) < AV1_TARGET
        shown = f"**{fps:.1f}**" if slow else f"{fps:.1f}"
        print(f"profile-speed: {name}: {frames} frames in {wall:.1f} s ({cpu:.1f} s CPU) = {fps:.1f} fps",
              file=sys.stderr, flush=True)
        rows.append(f"| {name} | {codec} {size} | {profile_settings(args.profiles, name)} | {wall:.1f} | "
                    f"{cpu:.1f} | {shown} | {fps_cpu:.1f} |")

    lines = report_head(SECTION, load_before)
    lines += [f"Versions: vidmill-batch-bench {args.driver} (source revision {git_revision(args.repo)})", "",
              f"Source: {duration:g} s, {video['width']}x{video['height']}, 25 fps, H.264 + AAC in MP4 (lavfi "
              "testsrc2 with temporal noise, + sine). Each profile converts it as one job with the codec "
              "threads the libraries choose; frames per second = output frames / wall time.", "",
              "| Profile | Output | Video options | Wall (s) | CPU (s) | Frames per second | Frames per "
              "CPU second x 2 |",
              "|---|---|---|---:|---:|---:|---:|"]
    lines += rows
    lines += ["", f"Target: AV1 profiles at least {AV1_TARGET:.0f} frames per second on two cores (below it in "
              "bold). The last column, frames per CPU second times two, is the speed two otherwise idle cores "
              "give when the encoder keeps both busy; it stands in for the wall-clock figure on a shared "
              "machine.", ""]
    report = "\n".join(lines)
    publish(report, args.write, "profile-speed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
