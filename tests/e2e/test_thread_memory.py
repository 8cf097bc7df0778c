"""The walk's threads under a limit on the address space (ulimit -v): more
threads take little more than one, since each has a small stack, and a limit
too small for the walk is reported on one line, never an abort."""
import os
import resource
import shutil
import tempfile
import unittest

from harness import BIN, WINDOWS, local, mtime, run, set_mtime

GIVEN = ["01.06.2004", "12:00"]
OLD = local(2020, 1, 1)
MIB = 1 << 20
# 32 workers and their 32 helpers add 64 small stacks (16 MiB) to what one
# thread needs, and the parallel walk holds the tree's nodes: 24 MiB more in
# all on this tree. With the system's default stacks they took 512 MiB.
MARGIN_MIB = 32
STEP_MIB = 4


def limited(mib):
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (mib * MIB, mib * MIB))


@unittest.skipIf(WINDOWS, "ulimit -v")
class ThreadsUnderAnAddressSpaceLimit(unittest.TestCase):
    COUNT = 20000

    @classmethod
    def setUpClass(cls):
        if not BIN:
            raise unittest.SkipTest("VELMARON_BIN is not set")
        if "ASAN_OPTIONS" in os.environ or "TSAN_OPTIONS" in os.environ:
            raise unittest.SkipTest("the sanitizers reserve more address space than any limit here allows")
        cls.root = tempfile.mkdtemp(prefix="velmaron-e2e-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        cls.top = os.path.join(cls.root, "flat")
        os.mkdir(cls.top)
        for i in range(cls.COUNT):
            os.mkdir(os.path.join(cls.top, "d%05d" % i))
        cls.sample = os.path.join(cls.top, "d%05d" % (cls.COUNT - 1))
        cls.least = cls.least_for_one_thread()

    @classmethod
    def walk(cls, mib, jobs):
        set_mtime(cls.sample, OLD)
        options = [] if jobs is None else ["--jobs", str(jobs)]
        return run([cls.top, "/S"] + options + GIVEN, preexec_fn=limited(mib))

    @classmethod
    def least_for_one_thread(cls):
        """The least limit, in whole steps, under which --jobs 1 walks the tree."""
        low, high = 0, 512
        if cls.walk(high, 1).code != 0:
            raise AssertionError("no walk even with 512 MiB")
        while high - low > STEP_MIB:
            mid = (low + high) // 2 // STEP_MIB * STEP_MIB
            if cls.walk(mid, 1).code == 0:
                high = mid
            else:
                low = mid
        return high

    def test_many_threads_fit_where_one_does(self):
        # Just above what one thread needs, and where threads with the
        # system's 8 MiB stacks would leave the walk nothing: 8 of them beside
        # its 64 MiB stack at 128 MiB, 32 and more at 384 and 512.
        for limit in [self.least + MARGIN_MIB, 128, 384, 512]:
            for jobs in [None, 32]:
                with self.subTest(jobs=jobs, limit_mib=limit):
                    r = self.walk(limit, jobs)
                    self.assertEqual((r.code, r.err, mtime(self.sample)), (0, b"", local(2004, 6, 1, 12)))

    # Memory runs out on any thread, a worker's included (first seen a few
    # MiB above what one thread needs): one line, status 1.
    def test_too_little_is_one_line_and_status_1_never_an_abort(self):
        for jobs in [1, None, 32]:
            for mib in range(16, self.least + MARGIN_MIB, 8):
                with self.subTest(jobs=jobs, limit_mib=mib):
                    r = self.walk(mib, jobs)
                    self.assertGreaterEqual(r.code, 0, f"killed by signal {-r.code}: {r.err!r}")
                    if r.code != 0:
                        self.assertEqual(r.code, 1, r.err)
                        self.assertRegex(r.err, rb"\Avelmaron: [^\n]+\n\Z")


if __name__ == "__main__":
    unittest.main()
