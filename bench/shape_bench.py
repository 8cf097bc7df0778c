#!/usr/bin/env python3
"""The walk against the floor (bench/floor_walk.c) on trees of every shape,
warm cache: wall and processor time of velmaron /S on one thread, at the
default and at 2, 4 (and for the comb 32) threads, each as a ratio to the
floor's, medians of interleaved rounds; then the peak memory of a listing
into a pipe nobody reads, on one thread and on two, beside each other.
With --against OLD, a second build is measured in the same rounds, its runs
interleaved with the first's, and gets a row of its own under each shape.

Shapes: the benchmark tree (bench/make_tree.py, 77k entries), trees of 10k,
100k and 1M entries made the same way, a flat directory of 200k files, a
chain of 4,000 levels, a comb (a chain of 8,000 levels with one small
directory beside each level). The load average is printed beside them: on a
busy machine the processor ratios are the ones to trust.

  python3 bench/shape_bench.py VELMARON [--against OLD] [--rounds 5]
      [--shapes tree,10k,100k,1m,flat,chain,comb] [--trees DIR]
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from depth_bench import make_chain, measure  # noqa: E402

# The runs' journals go to a folder of the benchmark's own, never the user's.
os.environ["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="velmaron-bench-state-")


def make_comb(top, depth):
    """A chain of `depth` directories, each with a file and, beside the next
    level, a small directory of its own holding one file."""
    done = os.path.join(top, ".made")
    if os.path.exists(done):
        return
    os.makedirs(top, exist_ok=True)
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(depth):
        for name in ("f", "s/f"):
            if name == "s/f":
                try:
                    os.mkdir("s", dir_fd=fd)
                except FileExistsError:
                    pass
            os.close(os.open(name, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
            os.utime(name, (1_000_000_000 + level, 1_000_000_000 + level), dir_fd=fd)
        try:
            os.mkdir("d", dir_fd=fd)
        except FileExistsError:
            pass
        child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = child
    os.close(os.open("f", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
    os.close(fd)
    open(done, "w").close()


def make_long_chain(top, depth, width=200):
    """A chain of `depth` directories with names of `width` characters."""
    done = os.path.join(top, ".made")
    if os.path.exists(done):
        return
    os.makedirs(top, exist_ok=True)
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    name = "n" * width
    for _ in range(depth):
        try:
            os.mkdir(name, dir_fd=fd)
        except FileExistsError:
            pass
        child = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = child
    os.close(os.open("f", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
    os.close(fd)
    open(done, "w").close()


# Trees bench/make_tree.py makes: (directories, files), None for its default.
MADE_TREES = {"tree": None, "flat": (1, 200000), "10k": (300, 9700), "100k": (3000, 97000),
              "1m": (30000, 970000)}


def make_shape(shape, trees, here):
    path = os.path.join(trees, shape)
    if shape in MADE_TREES and not os.path.exists(path):
        sizes = [str(n) for n in MADE_TREES[shape] or ()]
        subprocess.run([sys.executable, os.path.join(here, "make_tree.py"), path] + sizes, check=True,
                       stdout=subprocess.DEVNULL)
    elif shape == "chain":
        make_chain(path, 4000)
    elif shape == "comb":
        make_comb(path, 8000)
    return path


def stalled_pipe_peak_kib(command, settle_seconds):
    """Peak resident memory of a listing whose standard output is a pipe
    nobody reads, once it has had settle_seconds to do what it will."""
    read_end, write_end = os.pipe()
    child = subprocess.Popen(command, stdout=write_end, stderr=subprocess.DEVNULL)
    os.close(write_end)
    time.sleep(settle_seconds)
    peak = 0
    with open(f"/proc/{child.pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1])
    child.send_signal(signal.SIGKILL)
    child.wait()
    os.close(read_end)
    return peak


def thread_runs(velmaron, tree, shape):
    """The command lines of one build on one tree, by the threads they ask for."""
    runs = {"1": [velmaron, tree, "/S", "--jobs", "1"], "def": [velmaron, tree, "/S"],
            "2": [velmaron, tree, "/S", "--jobs", "2"], "4": [velmaron, tree, "/S", "--jobs", "4"]}
    if shape == "comb":
        runs["32"] = [velmaron, tree, "/S", "--jobs", "32"]
    return runs


def measure_shape(shape, tree, floor, builds, rounds):
    """Median wall and processor seconds of every run, the floor's among them,
    keyed (build, threads); the rounds interleave every build's runs."""
    runs = {("floor", ""): [floor, tree]}
    for label, velmaron in builds.items():
        for threads, command in thread_runs(velmaron, tree, shape).items():
            runs[(label, threads)] = command
    for command in runs.values():
        measure(command)  # warms the cache
    got = {key: [] for key in runs}
    for _ in range(rounds):
        for key, command in runs.items():
            got[key].append(measure(command))
    return {key: [statistics.median(r[i] for r in rows) for i in range(2)] for key, rows in got.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velmaron")
    parser.add_argument("--against", help="a second build (say, before a change), measured alongside")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--shapes", default="tree,flat,chain,comb")
    parser.add_argument("--trees", default=os.path.join(tempfile.gettempdir(), "velmaron-shapes"))
    parser.add_argument("--pipe-depth", type=int, default=4000)
    parser.add_argument("--pipe-seconds", type=float, default=5)
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(args.trees, exist_ok=True)
    floor = os.path.join(args.trees, "floor_walk")
    subprocess.run(["cc", "-O2", "-o", floor, os.path.join(here, "floor_walk.c")], check=True)
    builds = {"new": args.velmaron}
    if args.against:
        builds = {"old": args.against, "new": args.velmaron}
    print(f"warm cache, median of {args.rounds} interleaved rounds; load average "
          f"{os.getloadavg()[0]:.2f}, {os.cpu_count()} cores; ratios to the floor's")
    print(f"{'shape':>6} {'build':>5} {'floor ms':>9} {'floor cpu ms':>13}  " +
          "  ".join(f"{name:>13}" for name in ("1 wall/cpu", "def wall/cpu", "2 wall/cpu", "4 wall/cpu", "32 wall/cpu")))
    for shape in [s for s in args.shapes.split(",") if s]:
        tree = make_shape(shape, args.trees, here)
        med = measure_shape(shape, tree, floor, builds, args.rounds)
        f = med[("floor", "")]
        for label in builds:
            cells = []
            for threads in ("1", "def", "2", "4", "32"):
                if (label, threads) in med:
                    w, c = med[(label, threads)]
                    cells.append(f"{w / f[0]:6.2f}/{c / max(f[1], 1e-3):6.2f}")
                else:
                    cells.append(f"{'-':>13}")
            print(f"{shape:>6} {label:>5} {f[0] * 1000:9.1f} {f[1] * 1000:13.1f}  " + "  ".join(cells), flush=True)
        print(f"{'':>6} load average now {os.getloadavg()[0]:.2f}", flush=True)
    pipe_tree = os.path.join(args.trees, f"long{args.pipe_depth}")
    make_long_chain(pipe_tree, args.pipe_depth)
    for label, velmaron in builds.items():
        peaks = {jobs: stalled_pipe_peak_kib([velmaron, pipe_tree, "/S", "/L", "--jobs", jobs], args.pipe_seconds)
                 for jobs in ("1", "2", "4")}
        print(f"{label}: listing into a pipe nobody reads, {args.pipe_depth} levels of 200-character names, peak KiB "
              f"after {args.pipe_seconds:g} s: " + ", ".join(f"--jobs {j}: {k}" for j, k in peaks.items()) +
              f"; --jobs 2 / --jobs 1: {peaks['2'] / max(peaks['1'], 1):.2f}")


if __name__ == "__main__":
    main()
