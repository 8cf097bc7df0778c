"""The named folder is opened once: another tree renamed into its place while
the walk runs is never set. Run with VELMARON_TARGET=win32 (under Wine from
Linux: VELMARON_RUNNER=wine64; the swap is made from Linux, where Windows'
refusal to rename a folder held open does not apply)."""
import ctypes
import itertools
import os
import select
import subprocess
import threading
import unittest

from harness import BIN, RUNNER, TZ, WINDOWS, TreeCase, arg_path, local, mtime, run_under_runner

IN_OPEN = 0x20
OLD = local(2020, 1, 1)
OURS, THEIRS = local(2005, 5, 5, 12), local(1999, 9, 9, 12)
REPLACED = b"the directory was moved away or replaced during the run"
# Enough folders that the walk is still under way when the swap is made.
FOLDERS = ["d%d/e%d" % (i, j) for i in range(10) for j in range(10)]


class SwapAtFirstOpen:
    """Renames `named` away and `other` into its place as soon as something
    opens `watched` (named or a folder in it), seen through inotify."""

    def __init__(self, watched, named, other):
        self.named, self.other, self.swapped = named, other, threading.Event()
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.fsencode(watched), IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.thread = threading.Thread(target=self.watch)
        self.thread.start()

    def watch(self):
        try:
            if select.select([self.fd], [], [], 120)[0]:
                os.rename(self.named, self.named + ".away")
                os.rename(self.other, self.named)
                self.swapped.set()
        finally:
            os.close(self.fd)

    def join(self):
        self.thread.join()


@unittest.skipUnless(WINDOWS, "the Windows disk's hold on the named folder")
class NamedFolderSwapped(TreeCase):
    def setUp(self):
        super().setUp()
        self.pairs = itertools.count()

    def make_tree(self, top, seconds):
        self.make(["%s/%s/f" % (top, rel) for rel in FOLDERS], {"%s/%s/f" % (top, rel): seconds for rel in FOLDERS})
        for rel in self.folders(top):
            os.utime(rel, (OLD, OLD))

    def folders(self, top):
        return [dirpath for dirpath, _, _ in os.walk(self.path(top))]

    def swapped_run(self, watched, options):
        """A run on a fresh tree with another swapped in for it at the first
        opening of `watched` below it (on a settled Wine prefix, and again on
        a fresh pair when Wine's helpers got in the way); returns the named
        tree's name and the run's result."""
        names = []

        def start():
            pair = next(self.pairs)
            named, other = "t%d" % pair, "o%d" % pair
            names.append(named)
            self.make_tree(named, OURS)
            self.make_tree(other, THEIRS)
            swap = SwapAtFirstOpen(self.path(named, watched), self.path(named), self.path(other))
            env = dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8")
            try:
                return subprocess.run(RUNNER + [BIN, arg_path(self.path(named)), "/S"] + options,
                                      capture_output=True, env=env, timeout=300)
            finally:
                swap.join()
                self.assertTrue(swap.swapped.is_set())
        result = run_under_runner(start, "de_DE.UTF-8")
        return names[-1], result

    def test_the_tree_put_in_its_place_is_never_set(self):
        # At the named folder's first opening, before the walk has begun; and
        # at the first opening of a folder deep in it, half of the tree walked.
        for watched in ("", "d5/e5"):
            for options in (["/J:1"], [], ["/J:32"]):
                with self.subTest(watched=watched, options=options):
                    named, completed = self.swapped_run(watched, options)
                    # Now at the named path: the other tree, every folder as it was.
                    for folder in self.folders(named):
                        self.assertEqual(mtime(folder), OLD, folder)
                    # Ours, moved away: what was set before the swap took its own time.
                    for folder in self.folders(named + ".away"):
                        self.assertIn(mtime(folder), (OLD, OURS), folder)
                    self.assertEqual(completed.returncode, 1, completed.stderr)
                    self.assertIn(REPLACED, completed.stderr)

if __name__ == "__main__":
    unittest.main()
