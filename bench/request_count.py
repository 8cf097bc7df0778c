#!/usr/bin/env python3
"""Requests a walk makes of a share: the test suite's FUSE pass-through
(tests/fuse) with no kernel cache and a delay on every request, logging each
one, over a tree of 20,000 entries in 550 directories (made by make_tree.py
when missing). For velmaron /S (its default threads on FUSE), velmaron /S
--jobs 1 and the floor (bench/floor_walk.c) it prints the requests per entry,
the opendir requests per directory, and the commonest requests.

  python3 bench/request_count.py VELMARON PASSTHROUGH [--tree DIR] [--delay-us 1000]
      [--baseline OTHER_VELMARON] [--rounds N] [--quick]

--baseline adds another build's /S (a change measured before and after);
--rounds times each walker N times, interleaved, the median counting (the
requests are those of the last round); --quick leaves out the slow
one-thread walkers (--jobs 1 and the floor).

Needs fuse3 (fusermount3) and a machine that lets this user mount FUSE file systems.
"""
import argparse
import collections
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velmaron")
    parser.add_argument("passthrough")
    parser.add_argument("--tree", default="/tmp/velmaron-latency-tree")
    parser.add_argument("--delay-us", type=int, default=1000)
    parser.add_argument("--baseline")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    if not os.path.isdir(args.tree):
        sys.path.insert(0, HERE)
        import make_tree
        make_tree.main(args.tree, 550, 19450)
    entries = dirs = 0
    for _, dirnames, filenames in os.walk(args.tree):
        entries += len(dirnames) + len(filenames)
        dirs += len(dirnames)
    dirs += 1  # the named one
    with tempfile.TemporaryDirectory() as work:
        floor = os.path.join(work, "floor_walk")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(HERE, "floor_walk.c")], check=True)
        mount, log = os.path.join(work, "mnt"), os.path.join(work, "log")
        os.mkdir(mount)
        subprocess.run([args.passthrough, f"--delay-us={args.delay_us}", f"--log={log}", args.tree, mount,
                        "-o", "entry_timeout=0,attr_timeout=0,negative_timeout=0,max_threads=64"], check=True)
        try:
            walkers = {"velmaron /S": [args.velmaron, mount, "/S"]}
            if args.baseline:
                walkers["baseline /S"] = [args.baseline, mount, "/S"]
            if not args.quick:
                walkers["velmaron /S --jobs 1"] = [args.velmaron, mount, "/S", "--jobs", "1"]
                walkers["floor"] = [floor, mount]
            print(f"{entries} entries in {dirs} directories, {args.delay_us} us a request, no kernel cache, "
                  f"load average {os.getloadavg()[0]:.2f}")
            print(f"{'walker':<22} {'seconds':>8} {'requests/entry':>15} {'opendir/dir':>12}  commonest")
            seconds = {name: [] for name in walkers}
            ops = {}
            for _ in range(args.rounds):
                for name, command in walkers.items():
                    open(log, "w").close()
                    start = time.perf_counter()
                    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    seconds[name].append(time.perf_counter() - start)
                    with open(log, errors="replace") as f:
                        ops[name] = collections.Counter(line.split(" ", 1)[0] for line in f)
            for name in walkers:
                total = sum(ops[name].values())
                common = ", ".join(f"{op} {n}" for op, n in ops[name].most_common(5))
                print(f"{name:<22} {statistics.median(seconds[name]):8.2f} {total / entries:15.3f} "
                      f"{ops[name]['opendir'] / dirs:12.2f}  {common}")
                if args.rounds > 1:
                    print(f"{'':<22} rounds: " + " ".join(f"{t:.2f}" for t in seconds[name]))
        finally:
            subprocess.run(["fusermount3", "-u", mount])


if __name__ == "__main__":
    main()
