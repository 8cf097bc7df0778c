#!/usr/bin/env python3
"""velmaron /S on a chain of directories under ulimit -n: for each limit and
thread count, the median wall time of a few runs and how the run ended
("whole": status 0 and nothing on standard error; "stopped": status 1 with
the one line it gave; "timeout"). The chain (one file at its bottom) lies in
a temporary folder, removed afterwards.

  python3 bench/descriptor_limits.py VELMARON [--levels 2000] [--limits 5,6,8,12,0]
      [--jobs 1,default,4,32] [--rounds 3] [--timeout 300]

A limit of 0 is the one the shell had.
"""
import argparse
import os
import resource
import statistics
import subprocess
import tempfile
import time

# The runs' journals go to a folder of the benchmark's own, never the user's.
os.environ["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="velmaron-bench-state-")


def make_chain(top, levels):
    os.mkdir(top)
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(levels):
        os.mkdir("d", dir_fd=fd)
        child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = child
    os.close(os.open("f", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
    os.close(fd)


def one_run(command, limit, timeout):
    def squeeze():
        if limit:
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    start = time.perf_counter()
    try:
        done = subprocess.run(command, capture_output=True, timeout=timeout, preexec_fn=squeeze)
    except subprocess.TimeoutExpired:
        return None, "timeout"
    wall = time.perf_counter() - start
    err = done.stderr.decode(errors="replace").splitlines()
    if done.returncode == 0 and not err:
        return wall, "whole"
    return wall, f"status {done.returncode}, {len(err)} line(s): {err[-1][-70:] if err else ''}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velmaron")
    parser.add_argument("--levels", type=int, default=2000)
    parser.add_argument("--limits", default="5,6,8,12,0")
    parser.add_argument("--jobs", default="1,default,4,32")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=300)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="velmaron-bench-") as root:
        top = os.path.join(root, "chain")
        try:
            make_chain(top, args.levels)
            print(f"chain of {args.levels} levels, load average {os.getloadavg()[0]:.2f}")
            print(f"{'ulimit -n':>10} {'jobs':>8} {'wall s':>9}  end")
            for limit in [int(n) for n in args.limits.split(",")]:
                for jobs in args.jobs.split(","):
                    command = [args.velmaron, top, "/S"] + ([] if jobs == "default" else ["--jobs", jobs])
                    walls, end = [], ""
                    for _ in range(args.rounds):
                        wall, end = one_run(command, limit, args.timeout)
                        if wall is None:
                            break
                        walls.append(wall)
                    shown = f"{statistics.median(walls):9.3f}" if walls and end != "timeout" else f"{'>' + str(args.timeout):>9}"
                    print(f"{limit or 'shell':>10} {jobs:>8} {shown}  {end}", flush=True)
        finally:
            # Deeper than Python's own recursive removal goes.
            subprocess.run(["rm", "-rf", top])


if __name__ == "__main__":
    main()
