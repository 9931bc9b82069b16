#!/usr/bin/env python3
"""The simulation's CPU time in the browser build against the native one: the same headless scene, seed
and frames run natively (build/release/formshift) and by the wasm build in node (build/web/formshift.js),
median of several runs, user + system CPU time. Two spans:
  after start-up: the run less a one-frame run of itself (start-up, compiling the wasm, the scene's load);
    in wasm this still holds the engine's warming up: it compiles the hot functions again, optimised;
  steady: the run less a run of its first --warm-up frames, so only the frames after them count.
Each span is given for the whole process (all its threads) and for its main thread alone: node compiles
on other threads, as a browser does, where that work takes no frame's time. The native game has one.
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

# Loaded into node before the game: at exit it writes its main thread's CPU seconds to the file that
# FORMSHIFT_MAIN_THREAD_CPU names (the game's own output may have closed standard error by then).
MAIN_THREAD_PROBE = """
const fs = require("fs");
process.on("exit", () => {
    const fields = fs.readFileSync(`/proc/self/task/${process.pid}/stat`, "utf8").split(") ")[1].split(" ");
    fs.writeFileSync(process.env.FORMSHIFT_MAIN_THREAD_CPU, String((+fields[11] + +fields[12]) / TICKS));
});
"""


class Build:
    def __init__(self, name, command, probe=None):
        self.name = name
        self.command = command
        self.probe = probe

    def cpu_seconds(self, arguments):
        """Runs the build with a fresh data folder: the CPU seconds of the process and of its main thread."""
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with tempfile.TemporaryDirectory(prefix="formshift-web-speed-") as data:
            main_thread_file = os.path.join(data, "main-thread")
            run = subprocess.run(self.command + arguments + ["--data-dir", data], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, check=False,
                                 env={**os.environ, "FORMSHIFT_MAIN_THREAD_CPU": main_thread_file})
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            if run.returncode != 0:
                sys.exit(f"web-speed: {' '.join(self.command + arguments)} failed ({run.returncode}): "
                         f"{run.stderr.strip()}")
            process = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            if not self.probe:
                return process, process
            with open(main_thread_file) as file:
                return process, float(file.read())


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


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scene", default="1")
    parser.add_argument("--level", default="3")
    parser.add_argument("--frames", type=int, default=36000, help="frames of the measured run (600 s at 60 fps)")
    parser.add_argument("--warm-up", type=int, default=3600, help="frames left out of the steady span")
    parser.add_argument("--fps", default="60")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--runs", type=int, default=5, help="runs of each; the median is taken")
    parser.add_argument("--native", default=os.path.join(ROOT, "build/release/formshift"))
    parser.add_argument("--web", default=os.path.join(ROOT, "build/web"), help="the browser build's folder")
    parser.add_argument("--node-flag", action="append", default=[], help="a flag for node (repeatable)")
    options = parser.parse_args()
    if not 1 <= options.warm_up < options.frames or options.runs < 1:
        parser.error("--warm-up must be at least 1 and less than --frames, --runs at least 1")
    return options


def measure(builds, options):
    """The median CPU seconds of each build for each length of run, as {build: {length: (process, main)}}."""
    scene = ["--headless", "--scene", options.scene, "--level", options.level, "--fps", options.fps,
             "--seed", options.seed]
    lengths = (options.frames, options.warm_up, 1)
    times = {build.name: {frames: [] for frames in lengths} for build in builds}
    # Interleaved, so that both builds see the same load on a shared machine.
    for _ in range(options.runs):
        for build in builds:
            for frames in lengths:
                times[build.name][frames].append(build.cpu_seconds(scene + ["--frames", str(frames)]))
    return {name: {frames: tuple(statistics.median(run[i] for run in runs) for i in (0, 1))
                   for frames, runs in by_length.items()} for name, by_length in times.items()}


def report(median, options):
    for name, by_length in median.items():
        listed = ", ".join(f"{frames} frames {process:.3f} s ({main:.3f} s main thread)"
                           for frames, (process, main) in by_length.items())
        print(f"  {name:6} {listed}")
    spans = (("after start-up", 1), ("steady", options.warm_up))
    for label, less in spans:
        for thread, i in (("process", 0), ("main thread", 1)):
            native, wasm = (median[name][options.frames][i] - median[name][less][i] for name in median)
            if native <= 0:
                sys.exit("web-speed: the native run took no measurable time; give more --frames")
            per_frame = 1e6 * wasm / (options.frames - less)
            print(f"  {label:14} {thread:11}: native {native:6.3f} s, wasm {wasm:6.3f} s "
                  f"({per_frame:5.1f} us a frame), wasm / native {wasm / native:.2f}")


def main():
    options = parse_options()
    wasm = os.path.join(options.web, "formshift.js")
    for path in (options.native, wasm):
        if not os.path.isfile(path):
            sys.exit(f"web-speed: {path} is missing (build it first, see --help)")
    with tempfile.TemporaryDirectory(prefix="formshift-web-speed-") as scratch:
        probe = os.path.join(scratch, "main-thread.cjs")
        with open(probe, "w") as file:
            file.write(MAIN_THREAD_PROBE.replace("TICKS", str(os.sysconf("SC_CLK_TCK"))))
        builds = (Build("native", [options.native]),
                  Build("wasm", ["node", "--no-experimental-fetch", "-r", probe, *options.node_flag, wasm], probe))
        print(f"web-speed: scene {options.scene}, level {options.level}, {options.frames} frames at "
              f"{options.fps} fps, median of {options.runs}; load average before: {load_average()}")
        report(measure(builds, options), options)
    sizes = transfer_size(os.path.join(options.web, "page"))
    if sizes:
        largest = sorted(sizes.items(), key=lambda item: -item[1])[:3]
        listed = ", ".join(f"{name} {size / 1e6:.2f}" for name, size in largest)
        print(f"  page transfer (gzip): {sum(sizes.values()) / 1e6:.2f} MB ({listed})")
    print(f"  load average after: {load_average()}")


if __name__ == "__main__":
    main()
