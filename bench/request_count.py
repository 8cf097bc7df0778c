#!/usr/bin/env python3
"""Requests a walk makes of a share: the test suite's FUSE pass-through
(tests/fuse) with a delay on every request, over a tree of
20,000 entries in 550 directories (made by make_tree.py when missing). For
velmaron /S (its default threads on FUSE), velmaron /S --jobs 1 and the floor
(bench/floor_walk.c) it prints the requests of each kind the kernel sent
(LOOKUP, GETATTR, OPENDIR, READDIRPLUS, ...; libfuse's debug output names
them), per entry and per directory walked, and those the kernel waits for
an answer to (all but FORGET) in all.

Two mounts are measured, one after the other:
  no cache     entry_timeout=0,attr_timeout=0: every lookup and every
               attribute is asked for again;
  readdirplus  the listing brings every entry's attributes (--readdirplus of
               the pass-through), which the kernel may hold for
               --cache-seconds (1 s, as sshfs's mounts do by default): a walk
               that trusts them asks nothing more per entry.
Before each walk on the second mount the script waits out the cache, so no
walk is answered from what the one before it brought.

  python3 bench/request_count.py VELMARON PASSTHROUGH [--tree DIR] [--delay-us 1000]
      [--baseline OTHER_VELMARON] [--rounds N] [--quick] [--mounts nocache,plus]
      [--cache-seconds S]

--baseline adds another build's /S (a change measured before and after);
--rounds times each walker N times, interleaved, the median counting (the
requests are those of the last round); --quick leaves out the slow
one-thread walkers (--jobs 1 and the floor).

Needs fuse3 (fusermount3) and a machine that lets this user mount FUSE file systems.
"""
import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

# The runs' journals go to a folder of the benchmark's own, never the user's.
os.environ["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="velmaron-bench-state-")

HERE = os.path.dirname(os.path.abspath(__file__))
# libfuse's debug output names every request the kernel sends.
OPCODE = re.compile(r"opcode: (\w+)")
# Requests the kernel sends without waiting for an answer.
NO_ANSWER = {"FORGET", "BATCH_FORGET", "INTERRUPT"}


def count_tree(tree):
    """Entries and directories of the tree, and the directories a walk that
    leaves hidden ones alone enters (the named one counted)."""
    entries = dirs = walked = 0
    for top, dirnames, filenames in os.walk(tree):
        entries += len(dirnames) + len(filenames)
        dirs += len(dirnames)
        if not any(part.startswith(".") for part in os.path.relpath(top, tree).split(os.sep) if part != "."):
            walked += sum(not name.startswith(".") for name in dirnames)
    return entries, dirs + 1, walked + 1


def mount(passthrough, tree, mountpoint, debug, delay_us, cached, cache_seconds):
    """The pass-through in the foreground with its debug output (one line per
    request the kernel sends) going to `debug`; returns once the mount is up."""
    timeout = cache_seconds if cached else 0
    command = [passthrough, f"--delay-us={delay_us}", tree, mountpoint, "-d",
               "-o", f"entry_timeout={timeout},attr_timeout={timeout},negative_timeout=0,max_threads=64"]
    if cached:
        command.insert(1, "--readdirplus")
    server = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=debug)
    for _ in range(200):
        if os.path.ismount(mountpoint):
            return server
        if server.poll() is not None:
            break
        time.sleep(0.05)
    server.kill()
    sys.exit(f"request_count: the pass-through did not mount {mountpoint}")


def unmount(server, mountpoint):
    subprocess.run(["fusermount3", "-u", mountpoint])
    server.wait(timeout=30)


def kinds_since(debug_path, offset):
    with open(debug_path, errors="replace") as f:
        f.seek(offset)
        return collections.Counter(m.group(1) for m in OPCODE.finditer(f.read()))


def answered(kinds):
    return sum(n for kind, n in kinds.items() if kind not in NO_ANSWER)


def walk(command, debug_path):
    """Seconds the walk took, and the requests it made by kind."""
    offset = os.path.getsize(debug_path)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    # A directory's release is sent after its last close has returned.
    time.sleep(0.3)
    return seconds, kinds_since(debug_path, offset)


def measure(args, walkers, cached, work, tree_counts):
    entries, dirs, walked = tree_counts
    mountpoint, debug_path = os.path.join(work, "mnt"), os.path.join(work, "debug")
    os.makedirs(mountpoint, exist_ok=True)
    with open(debug_path, "w") as debug:
        server = mount(args.passthrough, args.tree, mountpoint, debug, args.delay_us, cached, args.cache_seconds)
    try:
        # velmaron leaves hidden directories alone; the floor walks them all.
        walked_by = {name: dirs if name == "floor" else walked for name in walkers}
        title = (f"readdirplus, entries and attributes held {args.cache_seconds:g} s" if cached
                 else "no kernel cache")
        print(f"\n{title}: {entries} entries in {dirs} directories ({walked} not hidden), "
              f"{args.delay_us} us a request, load average {os.getloadavg()[0]:.2f}")
        seconds = {name: [] for name in walkers}
        kinds = {}
        for _ in range(args.rounds):
            for name, command in walkers.items():
                if cached:
                    time.sleep(args.cache_seconds + 0.5)  # nothing left from the walk before
                taken, kinds[name] = walk([arg.replace("MOUNT", mountpoint) for arg in command], debug_path)
                seconds[name].append(taken)
        print(f"{'walker':<22} {'seconds':>8} {'requests/entry':>15} {'opendir/dir walked':>19}")
        for name in walkers:
            print(f"{name:<22} {statistics.median(seconds[name]):8.2f} {answered(kinds[name]) / entries:15.3f} "
                  f"{kinds[name]['OPENDIR'] / walked_by[name]:19.3f}")
            if args.rounds > 1:
                print(f"{'':<22} rounds: " + " ".join(f"{t:.2f}" for t in seconds[name]))
        print("requests by kind: count, per entry / per directory walked "
              f"({walked}; the floor's {dirs})")
        print(f"{'kind':<14}" + "".join(f"{name:>26}" for name in walkers))
        every = sorted(set().union(*kinds.values()), key=lambda k: -max(kinds[n][k] for n in walkers))
        for kind in every + ["answered"]:
            row = f"{kind:<14}"
            for name in walkers:
                n = answered(kinds[name]) if kind == "answered" else kinds[name][kind]
                row += f"{n:>9} {n / entries:7.3f} / {n / walked_by[name]:6.2f}"
            print(row)
    finally:
        unmount(server, mountpoint)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velmaron")
    parser.add_argument("passthrough")
    parser.add_argument("--tree", default="/tmp/velmaron-latency-tree")
    parser.add_argument("--delay-us", type=int, default=1000)
    parser.add_argument("--baseline")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--mounts", default="nocache,plus")
    parser.add_argument("--cache-seconds", type=float, default=1.0)
    args = parser.parse_args()
    if not os.path.isdir(args.tree):
        sys.path.insert(0, HERE)
        import make_tree
        make_tree.main(args.tree, 550, 19450)
    tree_counts = count_tree(args.tree)
    with tempfile.TemporaryDirectory() as work:
        floor = os.path.join(work, "floor_walk")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(HERE, "floor_walk.c")], check=True)
        walkers = {"velmaron /S": [args.velmaron, "MOUNT", "/S"]}
        if args.baseline:
            walkers["baseline /S"] = [args.baseline, "MOUNT", "/S"]
        if not args.quick:
            walkers["velmaron /S --jobs 1"] = [args.velmaron, "MOUNT", "/S", "--jobs", "1"]
            walkers["floor"] = [floor, "MOUNT"]
        for which in args.mounts.split(","):
            measure(args, walkers, which == "plus", work, tree_counts)


if __name__ == "__main__":
    main()
