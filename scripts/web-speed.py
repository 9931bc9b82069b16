#!/usr/bin/env python3
"""The simulation's CPU time in the browser build against the native one: the same headless scene, seed
and frames run natively (build/release/formshift) and by the wasm build in node (build/web/formshift.js),
median of several runs, user + system CPU time of the process and its threads. Two figures:
  after start-up: the run less a one-frame run of itself (start-up, compiling the wasm, the scene's load);
    in wasm this still holds the engine's warming up, compiling the hot functions again optimised;
  steady: the run less a run of its first --warm-up frames, so only frames after the warm-up count.
Also prints the page's transfer size.
  scripts/web-speed.py [--scene 1] [--level 3] [--frames 36000] [--warm-up 3600] [--fps 60] [--runs 5]
                       [--native build/release/formshift] [--web build/web] [--node-flag FLAG ...]
Build both first: cmake --preset release && cmake --build --preset release --target formshift,
and scripts/web.sh --no-serve."""
import argparse
import gzip
import os
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cpu_seconds(command):
    """Runs command with a fresh data folder; returns the user + system CPU time it and its threads took."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with tempfile.TemporaryDirectory(prefix="formshift-web-speed-") as data:
        run = subprocess.run(command + ["--data-dir", data], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if run.returncode != 0:
        sys.exit(f"web-speed: {' '.join(command)} failed ({run.returncode}): {run.stderr.strip()}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def load_average():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def transfer_size(page):
    """The page's files as a browser downloads them, gzip-compressed as scripts/web-serve.py does
    (the recorded wins are fetched only when one is replayed)."""
    sizes = {}
    for folder, subfolders, files in os.walk(page):
        subfolders[:] = [name for name in subfolders if name != "replays"]
        for name in files:
            with open(os.path.join(folder, name), "rb") as file:
                sizes[os.path.relpath(os.path.join(folder, name), page)] = len(
                    gzip.compress(file.read(), compresslevel=6, mtime=0))
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scene", default="1")
    parser.add_argument("--level", default="3")
    parser.add_argument("--frames", type=int, default=36000, help="frames of the measured run (600 s at 60 fps)")
    parser.add_argument("--warm-up", type=int, default=3600, help="frames left out of the steady figure")
    parser.add_argument("--fps", default="60")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--runs", type=int, default=5, help="runs of each; the median is taken")
    parser.add_argument("--native", default=os.path.join(ROOT, "build/release/formshift"))
    parser.add_argument("--web", default=os.path.join(ROOT, "build/web"), help="the browser build's folder")
    parser.add_argument("--node-flag", action="append", default=[], help="a flag for node (repeatable)")
    options = parser.parse_args()
    if not 1 <= options.warm_up < options.frames or options.runs < 1:
        parser.error("--warm-up must be at least 1 and less than --frames, --runs at least 1")

    wasm = os.path.join(options.web, "formshift.js")
    for path in (options.native, wasm):
        if not os.path.isfile(path):
            sys.exit(f"web-speed: {path} is missing (build it first, see --help)")
    builds = {
        "native": [options.native],
        "wasm": ["node", "--no-experimental-fetch", *options.node_flag, wasm],
    }
    scene = ["--headless", "--scene", options.scene, "--level", options.level, "--fps", options.fps,
             "--seed", options.seed]

    print(f"web-speed: scene {options.scene}, level {options.level}, {options.frames} frames at "
          f"{options.fps} fps, median of {options.runs}; load average before: {load_average()}")
    lengths = {"run": options.frames, "warm-up": options.warm_up, "start": 1}
    times = {name: {kind: [] for kind in lengths} for name in builds}
    # Interleaved, so that both builds see the same load on a shared machine.
    for _ in range(options.runs):
        for name, command in builds.items():
            for kind, frames in lengths.items():
                times[name][kind].append(cpu_seconds(command + scene + ["--frames", str(frames)]))

    median = {name: {kind: statistics.median(times[name][kind]) for kind in lengths} for name in builds}
    for name in builds:
        run, warm_up, start = (median[name][kind] for kind in lengths)
        print(f"  {name:6} run {run:6.3f} s, first {options.warm_up} frames {warm_up:6.3f} s, one frame "
              f"{start:6.3f} s (runs: {' '.join(f'{t:.2f}' for t in times[name]['run'])})")
    steady_frames = options.frames - options.warm_up
    for label, less, frames in (("after start-up", "start", options.frames - 1), ("steady", "warm-up", steady_frames)):
        native, wasm = (median[name]["run"] - median[name][less] for name in builds)
        if native <= 0:
            sys.exit("web-speed: the native run took no measurable time; give more --frames")
        print(f"  {label:15} native {native:6.3f} s, wasm {wasm:6.3f} s ({1e6 * wasm / frames:6.1f} us a frame): "
              f"wasm / native {wasm / native:.2f}")
    sizes = transfer_size(os.path.join(options.web, "page"))
    if sizes:
        largest = sorted(sizes.items(), key=lambda item: -item[1])[:3]
        listed = ", ".join(f"{name} {size / 1e6:.2f}" for name, size in largest)
        print(f"  page transfer (gzip): {sum(sizes.values()) / 1e6:.2f} MB ({listed})")
    print(f"  load average after: {load_average()}")


if __name__ == "__main__":
    main()
