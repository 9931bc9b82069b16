#!/usr/bin/env python3
"""The simulation's CPU time in the browser build against the native one: the same headless scene, seed
and frames run natively (build/release/formshift) and by the wasm build in node (build/web/formshift.js),
each less a one-frame run of itself (start-up, compiling the wasm, the scene's load), median of several
runs, user + system CPU time of the process and its threads. Also prints the page's transfer size.
  scripts/web-speed.py [--scene 1] [--level 3] [--frames 36000] [--fps 60] [--runs 5]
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
    parser.add_argument("--fps", default="60")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--runs", type=int, default=5, help="runs of each; the median is taken")
    parser.add_argument("--native", default=os.path.join(ROOT, "build/release/formshift"))
    parser.add_argument("--web", default=os.path.join(ROOT, "build/web"), help="the browser build's folder")
    parser.add_argument("--node-flag", action="append", default=[], help="a flag for node (repeatable)")
    options = parser.parse_args()
    if options.frames < 2 or options.runs < 1:
        parser.error("--frames must be at least 2 and --runs at least 1")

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
    times = {name: {"run": [], "start": []} for name in builds}
    # Interleaved, so that both builds see the same load on a shared machine.
    for _ in range(options.runs):
        for name, command in builds.items():
            times[name]["run"].append(cpu_seconds(command + scene + ["--frames", str(options.frames)]))
            times[name]["start"].append(cpu_seconds(command + scene + ["--frames", "1"]))

    simulation = {}
    for name in builds:
        run = statistics.median(times[name]["run"])
        start = statistics.median(times[name]["start"])
        simulation[name] = run - start
        print(f"  {name:6} {run:6.3f} s less start-up {start:6.3f} s = {simulation[name]:6.3f} s CPU "
              f"(runs: {' '.join(f'{t:.2f}' for t in times[name]['run'])})")
    if simulation["native"] <= 0:
        sys.exit("web-speed: the native run took no measurable time; give more --frames")
    print(f"  wasm / native: {simulation['wasm'] / simulation['native']:.2f}")
    sizes = transfer_size(os.path.join(options.web, "page"))
    if sizes:
        largest = sorted(sizes.items(), key=lambda item: -item[1])[:3]
        listed = ", ".join(f"{name} {size / 1e6:.2f}" for name, size in largest)
        print(f"  page transfer (gzip): {sum(sizes.values()) / 1e6:.2f} MB ({listed})")
    print(f"  load average after: {load_average()}")


if __name__ == "__main__":
    main()
