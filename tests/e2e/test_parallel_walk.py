"""End-to-end: the walk on several threads (--jobs N) gives what the walk on
one gives, byte for byte: the same standard output and standard error, the
same exit status and the same directory times, on random trees with locked
directories deep inside, a subtree swapped for a link, entries without a time,
and under a small descriptor limit."""
import os
import random
import shutil
import subprocess
import unittest

from harness import BIN, RUNNER, WINDOWS, TreeCase, local, run, set_mtime

NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
MODES = [["/S"], ["/S", "/N"], ["/S", "/L"], ["/S", "/L", "/N"], ["/S", "01.06.2004", "12:00"]]


def unprivileged_wrapper():
    """Locked directories lock out only a user other than root, who must be
    able to run the program where it lies (not inside a private folder)."""
    if os.geteuid() != 0:
        return []
    try:
        ok = subprocess.run(AS_NOBODY + RUNNER + [BIN, "/?"], capture_output=True, timeout=60).returncode == 0
    except OSError:
        ok = False
    return AS_NOBODY if ok else None


def make_random_tree(top, seed, locked=True):
    """About 200 directories of random shape; the same seed gives the same tree."""
    rng = random.Random(seed)
    os.makedirs(top)
    dirs = [top]
    for i in range(200):
        parent = dirs[-1] if rng.random() < 0.3 else rng.choice(dirs)
        name = (".h" if rng.random() < 0.05 else "d") + str(i)
        dirs.append(os.path.join(parent, name))
        os.mkdir(dirs[-1])
    for i in range(600):
        path = os.path.join(rng.choice(dirs), ("." if rng.random() < 0.05 else "f") + str(i))
        with open(path, "wb"):
            pass
        # Now and then a time no local date can hold: the entry counts for nothing.
        seconds = 100 if rng.random() < 0.02 else rng.randint(local(1985, 1, 1), local(2030, 1, 1))
        set_mtime(path, seconds)
    # A subtree swapped for a link to another: never followed, never set.
    swapped = rng.choice(dirs[20:])
    shutil.rmtree(swapped)
    os.symlink(rng.choice(dirs[1:10]), swapped)
    set_mtime(swapped, local(2001, 1, 1))
    dirs.remove(swapped)
    dirs = [d for d in dirs if os.path.isdir(d) and not os.path.islink(d)]
    for d in dirs:
        set_mtime(d, local(2020, 2, 2))
    if locked:
        # Deep inside: one directory that cannot be entered, one that cannot be listed.
        deep = sorted(dirs, key=lambda d: -d.count(os.sep))
        os.chmod(deep[0], 0o000)
        os.chmod(deep[3], 0o311)
    return dirs


@unittest.skipIf(WINDOWS, "POSIX modes, links and descriptor limits; the Windows run has its own test")
class ParallelWalk(TreeCase):
    def setUp(self):
        super().setUp()
        self.wrapper = unprivileged_wrapper()
        if self.wrapper is None:
            self.skipTest("an unprivileged user cannot run the program here (no setpriv, or a private folder)")
        os.chmod(self.root, 0o755)

    def tearDown(self):
        for dirpath, dirnames, _ in os.walk(self.root):
            for d in dirnames:
                if not os.path.islink(os.path.join(dirpath, d)):
                    os.chmod(os.path.join(dirpath, d), 0o755)

    def walk(self, name, seed, args, shell_prefix=None, locked=True):
        """The tree of seed made afresh under name, walked with args: what the
        run said (its own paths made relative) and every directory's time."""
        top = self.path(name)
        make_random_tree(top, seed, locked)
        if self.wrapper:
            subprocess.run(["chown", "-R", f"{NOBODY}:{NOBODY}", top], check=True)
        r = run([top] + args, wrapper=self.wrapper, shell_prefix=shell_prefix)
        prefix = top.encode()
        times = {}
        for dirpath, dirnames, _ in os.walk(top):
            for d in [""] + dirnames:
                full = os.path.join(dirpath, d) if d else dirpath
                if not os.path.islink(full):
                    times[os.path.relpath(full, top)] = os.lstat(full).st_mtime_ns
        return (r.code, r.out.replace(prefix, b"TOP"), r.err.replace(prefix, b"TOP")), times

    def test_every_mode_gives_the_sequential_walks_output_status_and_times(self):
        for seed in (1, 2):
            for mode in MODES:
                single = self.walk(f"one-{seed}-{len(mode)}-{mode[-1][:2]}", seed, mode + ["--jobs", "1"])
                self.assertIn(single[0][0], (0, 1))
                for jobs in ("2", "16"):
                    with self.subTest(seed=seed, mode=mode, jobs=jobs):
                        name = f"many-{seed}-{len(mode)}-{mode[-1][:2]}-{jobs}"
                        self.assertEqual(self.walk(name, seed, mode + ["--jobs", jobs]), single)

    def test_a_small_descriptor_limit_gives_the_same_result(self):
        for limit in (12, 24, 64):
            with self.subTest(limit=limit):
                prefix = f"ulimit -n {limit};"
                single = self.walk(f"one-{limit}", 3, ["/S", "--jobs", "1"], prefix, locked=False)
                self.assertEqual(single[0][0], 1)  # the entries without a time
                self.assertEqual(self.walk(f"many-{limit}", 3, ["/S", "--jobs", "32"], prefix, locked=False),
                                 single)

    def test_a_count_that_is_no_number_of_threads_is_refused(self):
        self.make(["d/f"])
        for args in (["--jobs", "0"], ["--jobs=x"], ["--jobs", "257"], ["--jobs"]):
            with self.subTest(args=args):
                r = run([self.path("d"), "/S"] + args)
                self.assertEqual((r.code, r.out), (2, b""))
                self.assertIn(b"velmaron: --jobs: ", r.err)
                self.assertEqual(r.err.count(b"\n"), 1)
        r = run([self.path("d"), "/S", "--jobs=4"])
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))


if __name__ == "__main__":
    unittest.main()
