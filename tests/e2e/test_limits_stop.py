"""End-to-end: a walk that runs out of memory or descriptors part-way stops
there, as one that meets an unreadable entry time does: whatever it set holds
the time the full run gives it, never one taken from a subdirectory that was
not settled, and the run says why on one line and ends with status 1. Few
descriptors cost a deep chain no more than a few times its unlimited walk."""
import os
import resource
import subprocess
import tempfile
import time
import unittest

from harness import BIN, WINDOWS, local, run

O_DIR = os.O_RDONLY | os.O_DIRECTORY
LEAF_TIME = local(1995, 1, 3)
# Every directory the walk sets starts at a time of its own, older than any
# it can be given: a parent set from a subdirectory that was not settled
# takes that subdirectory's old time, which is no time either could hold.
STALE_BASE = local(1990, 1, 1)


def each_level(top):
    """The descriptor of every directory down a chain of "d", top first,
    each closed once the next is open (deeper than a path can name)."""
    fd = os.open(top, O_DIR)
    try:
        while True:
            yield fd
            try:
                child = os.open("d", O_DIR, dir_fd=fd)
            except FileNotFoundError:
                return
            os.close(fd)
            fd = child
    finally:
        os.close(fd)


def make_chain(top, levels):
    os.mkdir(top)
    for depth, fd in enumerate(each_level(top)):
        if depth == levels:
            leaf = os.open("leaf", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd)
            os.utime(leaf, (LEAF_TIME, LEAF_TIME))
            os.close(leaf)
            return
        os.mkdir("d", dir_fd=fd)


class TreeTimes:
    """A tree of a chain and of groups of entries (empty directories, or
    files), its times read and reset without a path for the chain's levels."""

    def __init__(self, top, levels, groups, per_group, empty_directories):
        self.top = top
        os.mkdir(top)
        make_chain(os.path.join(top, "chain"), levels)
        self.plain = [top]
        self.entries = []
        for g in range(groups):
            group = os.path.join(top, "wide", "g%03d" % g)
            os.makedirs(group)
            self.plain.append(group)
            for e in range(per_group):
                entry = os.path.join(group, "e%03d" % e)
                if empty_directories:
                    # An empty directory keeps its time: no entry to take one from.
                    os.mkdir(entry)
                else:
                    open(entry, "wb").close()
                os.utime(entry, (local(1995, 10, 11) + g * 1000 + e * 7,) * 2)
                self.entries.append(entry)
        if groups:
            self.plain.append(os.path.join(top, "wide"))

    def chain_levels(self):
        return each_level(os.path.join(self.top, "chain"))

    def reset(self):
        """Gives every directory the walk sets an old time of its own."""
        for depth, fd in enumerate(self.chain_levels()):
            os.utime(fd, (0, STALE_BASE + 60 * depth))
        for i, path in enumerate(self.plain):
            os.utime(path, (0, STALE_BASE - 60 * (i + 1)))

    def read(self):
        times = {("chain", depth): int(os.fstat(fd).st_mtime) for depth, fd in enumerate(self.chain_levels())}
        for path in self.plain + self.entries:
            times[path] = int(os.lstat(path).st_mtime)
        return times

    def wrong(self, stale, full):
        """Directories whose time is neither their old one nor the full run's."""
        return {key: (now, stale[key], full[key]) for key, now in self.read().items()
                if now not in (stale[key], full[key])}

    def full_run(self, jobs):
        """The stale times, the unlimited run's result and times, and how
        long that run took."""
        self.reset()
        stale = self.read()
        began = time.monotonic()
        r = run([self.top, "/S"] + jobs)
        took = time.monotonic() - began
        return stale, r, self.read(), took


def limited(descriptors=None, address_space=None):
    def limit():
        if descriptors is not None:
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
        if address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
            resource.setrlimit(resource.RLIMIT_STACK, (256 << 10, 256 << 10))
    return limit


JOBS = {"1": ["--jobs", "1"], "default": [], "4": ["--jobs", "4"], "32": ["--jobs", "32"]}


@unittest.skipIf(WINDOWS, "ulimit")
class DescriptorLimits(unittest.TestCase):
    """ulimit -n 5 to 12, where the walk runs on one thread whatever --jobs
    asks and keeps a window of one or two open levels (at 5 it cannot go
    below the named directory's subdirectories at all), and two limits that
    leave workers a few levels each."""

    @classmethod
    def setUpClass(cls):
        if not BIN:
            raise unittest.SkipTest("VELMARON_BIN is not set")
        if "ASAN_OPTIONS" in os.environ or "UBSAN_OPTIONS" in os.environ:
            # The sanitizers' own checks open descriptors (a pipe to probe
            # memory), and report a fault of their own when none is left.
            raise unittest.SkipTest("the sanitizers need descriptors of their own that the limits here take away")
        cls.root = tempfile.mkdtemp(prefix="velmaron-e2e-")
        # Deeper than Python's own recursive removal goes.
        cls.addClassCleanup(subprocess.run, ["rm", "-rf", cls.root])
        cls.trees = {
            "small tree": TreeTimes(os.path.join(cls.root, "small"), 6, 4, 3, False),
            "2,000-level chain": TreeTimes(os.path.join(cls.root, "chain"), 2000, 0, 0, False),
        }

    def test_each_limit_walks_the_whole_tree_or_stops_with_nothing_wrong_set(self):
        for name, tree in self.trees.items():
            for jobs, options in JOBS.items():
                stale, whole, full, took = tree.full_run(options)
                self.assertEqual((whole.code, whole.err), (0, b""), name)
                # At 30 and 64 two and four workers have descriptors of their own,
                # a window of a few levels each.
                for descriptors in list(range(5, 13)) + [30, 64]:
                    with self.subTest(tree=name, jobs=jobs, ulimit_n=descriptors):
                        tree.reset()
                        try:
                            # Linear in the depth: a level reopened from the
                            # top each time took the chain some 300 times as long.
                            r = run([tree.top, "/S"] + options, preexec_fn=limited(descriptors),
                                    timeout=10 * took + 3)
                        except subprocess.TimeoutExpired:
                            self.fail(f"not done in 10 times the unlimited run's {took:.2f} s")
                        self.assertEqual(tree.wrong(stale, full), {})
                        if r.code == 0:
                            self.assertEqual((r.out, r.err, tree.read()), (whole.out, b"", full))
                        else:
                            self.assertEqual(r.code, 1, r.err)
                            self.assertRegex(r.err, rb"\Avelmaron: [^\n]+: Too many open files[^\n]*\n\Z")


@unittest.skipIf(WINDOWS, "ulimit -v")
class OutOfMemoryWithManyThreads(unittest.TestCase):
    """32 threads on a deep chain beside 20,000 empty directories, memory
    running out wherever it may: in a worker's search or settling, in the
    bookkeeping between them or in the output."""

    @classmethod
    def setUpClass(cls):
        if not BIN:
            raise unittest.SkipTest("VELMARON_BIN is not set")
        if "ASAN_OPTIONS" in os.environ or "TSAN_OPTIONS" in os.environ:
            raise unittest.SkipTest("the sanitizers reserve more address space than any limit here allows")
        cls.root = tempfile.mkdtemp(prefix="velmaron-e2e-")
        # Deeper than Python's own recursive removal goes.
        cls.addClassCleanup(subprocess.run, ["rm", "-rf", cls.root])
        cls.tree = TreeTimes(os.path.join(cls.root, "T"), 2000, 200, 100, True)

    def walk(self, kib):
        self.tree.reset()
        return run([self.tree.top, "/S"] + JOBS["32"], preexec_fn=limited(address_space=kib << 10))

    def test_what_is_set_holds_the_full_runs_time(self):
        stale, whole, full, _ = self.tree.full_run(JOBS["1"])
        # The empty directories are not set, and say so.
        self.assertEqual(whole.code, 1)

        def whole_run(kib):
            r = self.walk(kib)
            return r.code == 1 and b"memory" not in r.err and b"bad_alloc" not in r.err and self.tree.read() == full

        # Where memory runs out depends on the system's libraries: the sweep
        # ends at the least limit (found to a MiB) under which the walk ends,
        # and covers the 6 MiB below it, where it runs out part-way.
        low, high = 16 << 10, 128 << 10
        self.assertTrue(whole_run(high), "no whole walk even with 128 MiB")
        while high - low > 1024:
            mid = (low + high) // 2 // 1024 * 1024
            low, high = (low, mid) if whole_run(mid) else (mid, high)
        ran_out = 0
        for kib in range(high - 16 * STEP_KIB, high, STEP_KIB):
            with self.subTest(ulimit_v_kib=kib):
                r = self.walk(kib)
                self.assertGreaterEqual(r.code, 0, f"killed by signal {-r.code}: {r.err[-300:]!r}")
                self.assertEqual(r.code, 1)
                self.assertEqual(self.tree.wrong(stale, full), {})
                # In plain words, wherever memory ran out.
                self.assertNotIn(b"bad_alloc", r.err)
                ran_out += b"out of memory" in r.err
        self.assertGreater(ran_out, 0, "memory never ran out in the sweep")


STEP_KIB = 384


if __name__ == "__main__":
    unittest.main()
