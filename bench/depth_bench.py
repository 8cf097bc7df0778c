#!/usr/bin/env python3
"""The walk against the floor (bench/floor_walk.c) on chains of directories
of several depths, one file at each level, warm cache: wall and processor
time of velmaron /S (default threads) and of velmaron /S --jobs 1, each as a
ratio to the floor's at the same depth, their cost per level against that at
the shallowest chain, and peak memory. The rounds are interleaved and the
median counts; the load average is printed beside them.

  python3 bench/depth_bench.py VELMARON [FLOOR_WALK] [--depths 100,1000,4000,16000] [--rounds 5]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time
import tempfile

# The runs' journals go to a folder of the benchmark's own, never the user's.
os.environ["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="velmaron-bench-state-")


def make_chain(top, depth):
    """A chain of `depth` directories below top, each (and the last) holding one file; made
    a level at a time from its parent's descriptor, so no path is too long."""
    done = os.path.join(top, ".made")
    if os.path.exists(done):
        return
    os.makedirs(top, exist_ok=True)
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(depth):
        os.close(os.open("f", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
        os.utime("f", (1_000_000_000 + level, 1_000_000_000 + level), dir_fd=fd)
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


def peak_kib(command):
    """Peak resident memory of one run, from GNU time (Debian package "time"):
    the child's own, not that of the process that started it."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True)
    return int(done.stderr.decode().split()[-1])


def measure(command):
    """Wall seconds and processor seconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command} failed ({status}): {err[:300]}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velmaron")
    parser.add_argument("floor", nargs="?", default=None)
    parser.add_argument("--depths", default="100,1000,4000,16000")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--trees", default="/tmp/velmaron-depth")
    parser.add_argument("--tree", action="append", default=[],
                        help="an existing tree measured beside the chains (bench/make_tree.py makes one)")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    floor = args.floor
    if floor is None:
        os.makedirs(args.trees, exist_ok=True)
        floor = os.path.join(args.trees, "floor_walk")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(here, "floor_walk.c")], check=True)
    env_note = f"load average {os.getloadavg()[0]:.2f}, {os.cpu_count()} cores"
    print(f"chains of directories, warm cache, median of {args.rounds} interleaved rounds; {env_note}")
    runs = {"floor": lambda d: [floor, d], "default": lambda d: [args.velmaron, d, "/S"],
            "jobs1": lambda d: [args.velmaron, d, "/S", "--jobs", "1"]}
    base = None
    print(f"{'levels':>7} {'floor ms':>9} {'wall def/floor':>15} {'cpu def/floor':>14} "
          f"{'wall j1/floor':>14} {'def/j1':>7} {'us/level def (x shallowest)':>27} {'peak KiB def':>13} {'j1':>7} {'floor':>7}")
    shapes = [(int(d), os.path.join(args.trees, f"chain{d}")) for d in args.depths.split(",") if d]
    for depth, tree in shapes + [(None, t) for t in args.tree]:
        if depth is not None:
            make_chain(tree, depth)
        for command in runs.values():
            measure(command(tree))  # warms the cache
        got = {name: [] for name in runs}
        for _ in range(args.rounds):
            for name, command in runs.items():
                got[name].append(measure(command(tree)))
        med = {name: [statistics.median(r[i] for r in rows) for i in range(2)] for name, rows in got.items()}
        f, d, j = med["floor"], med["default"], med["jobs1"]
        peak = {name: peak_kib(command(tree)) for name, command in runs.items()}
        label = str(depth) if depth is not None else os.path.basename(tree)
        per_level = d[0] / depth * 1e6 if depth is not None else float("nan")
        if base is None:
            base = per_level
        print(f"{label:>7} {f[0]*1000:9.1f} {d[0]/f[0]:15.2f} {d[1]/max(f[1], 1e-3):14.2f} {j[0]/f[0]:14.2f} "
              f"{d[0]/j[0]:7.2f} {per_level:19.1f} ({per_level/base:4.2f}x) {peak['default']:13d} {peak['jobs1']:7d} {peak['floor']:7d}")


if __name__ == "__main__":
    main()
