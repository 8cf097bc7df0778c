#!/usr/bin/env python3
"""Wall time of velmaron /S on a real SMB share (Samba on loopback in a
network namespace of its own, mounted with smbnetfs; tests/e2e/smb_share.py)
for the default threads, --jobs 1 and --jobs 4, and whether every folder's
time on the server then equals what the same run gives on a local copy.

    sudo python3 bench/smb_share_bench.py VELMARON [DIRECTORIES FILES [RUNS]]

The tree comes from make_tree.py (1,000 directories and 19,000 files unless
told); each run works on a fresh copy on both sides. Prints one line per
run and a median per thread count."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import make_tree  # noqa: E402
import smb_share  # noqa: E402

# The runs' journals go to a folder of the benchmark's own, never the user's.
os.environ["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="velmaron-bench-state-")

THREADS = [("default", []), ("--jobs 1", ["--jobs", "1"]), ("--jobs 4", ["--jobs", "4"])]


def folder_times(parent):
    """Each folder's modification time, relative to parent."""
    times = {}
    for top, dirs, _ in os.walk(parent):
        for name in dirs:
            path = os.path.join(top, name)
            times[os.path.relpath(path, parent)] = os.lstat(path).st_mtime_ns
    return times


def timed_run(program, options, cwd):
    env = dict(os.environ, TZ="Europe/Berlin", LC_ALL="C.UTF-8")
    start = time.monotonic()
    done = subprocess.run([program, "tree", "/S"] + options, cwd=cwd, env=env, capture_output=True)
    return time.monotonic() - start, done


def main(program, dirs=1000, files=19000, runs=1):
    scratch = tempfile.mkdtemp(prefix="velmaron-smb-bench-")
    share = smb_share.SmbShare()
    try:
        make_tree.main(os.path.join(scratch, "template", "tree"), dirs, files)
        share.start()
        walls = {name: [] for name, _ in THREADS}
        for number in range(runs):
            for name, options in THREADS:
                case = "%s-%d" % (name.replace(" ", "").replace("-", ""), number)
                on_disk, backing = os.path.join(scratch, case), os.path.join(share.backing, case)
                for parent in (on_disk, backing):
                    os.mkdir(parent)
                    subprocess.run(["cp", "-a", os.path.join(scratch, "template", "tree"), parent], check=True)
                subprocess.run(["chown", "-R", "%d:%d" % (share.uid, share.gid), backing], check=True)
                _, local_run = timed_run(program, options, on_disk)
                wall, share_run = timed_run(program, options, os.path.join(share.root, case))
                local_times, server_times = folder_times(on_disk), folder_times(backing)
                differ = sum(1 for rel, t in local_times.items() if server_times.get(rel) != t)
                walls[name].append(wall)
                print("%-9s run %d: %6.2f s, exit %d (local %d), %d of %d folders on the server differ "
                      "from the local run%s" % (name, number + 1, wall, share_run.returncode, local_run.returncode,
                                                differ, len(local_times),
                                                "; stderr: " + share_run.stderr.decode(errors="replace")
                                                .splitlines()[0] if share_run.stderr else ""), flush=True)
                shutil.rmtree(backing)
                shutil.rmtree(on_disk)
        for name, values in walls.items():
            print("%-9s median %.2f s of %d" % (name, statistics.median(values), len(values)))
    finally:
        left = share.stop()
        shutil.rmtree(scratch, ignore_errors=True)
        if left:
            print("left behind: " + ", ".join(left), file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]), *(int(n) for n in sys.argv[2:5]))
