"""The Windows walk keeps inside the named tree: every folder below the named
one is reached from its parent's handle and checked to be the folder the
parent listed, and a folder carrying a reparse point (a link, a junction) is
never entered. The root of the drive that holds Windows is refused with /S.
Run with VELMARON_TARGET=win32 (under Wine from Linux: VELMARON_RUNNER=wine64;
the swaps are made from Linux, where a Unix symbolic link is what Wine shows
as a folder with a reparse point)."""
import ctypes
import os
import re
import select
import shutil
import tempfile
import threading
import unittest

import wine_prefix
from harness import RUNNER, WINDOWS, TreeCase, arg_path, listed_path, local, mtime, run
from test_windows import windows_local

IN_OPEN = 0x20
OLD, GIVEN = local(2020, 1, 1), windows_local(2001, 1, 1, 0, 0, 0)
REFUSED = b"refusing to walk the root of the file system with /S"


def folders_below(top):
    return [dirpath for dirpath, _, _ in os.walk(top)]


def set_old(top):
    for folder in folders_below(top):
        os.utime(folder, (OLD, OLD))


class OnFirstEvent:
    """Runs `action` once as soon as inotify reports `mask` on `watched` (the
    folder itself or an entry of it), in a thread of its own."""

    def __init__(self, watched, mask, action):
        self.action, self.done = action, threading.Event()
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.fsencode(watched), mask) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.thread = threading.Thread(target=self.watch)
        self.thread.start()

    def watch(self):
        try:
            if select.select([self.fd], [], [], 300)[0]:
                self.action()
                self.done.set()
        finally:
            os.close(self.fd)

    def join(self):
        self.thread.join()


@unittest.skipUnless(WINDOWS, "the Windows disk's walk through handles")
class SwapDeepInTheTree(TreeCase):
    """Fillers keep the walk busy; x0..x9 are replaced by links to the
    folders of `outside` while the walk runs, after the named folder's
    listing: before it reaches them (at the opening of a filler) or while it
    is inside one (at the opening of x5)."""
    FILLERS, SWAPPED, BELOW = 200, 10, 10

    def make_trees(self, case):
        tree, outside = self.path(case, "tree"), self.path(case, "outside")
        layout = ["%s/tree/f%03d/" % (case, i) for i in range(self.FILLERS)]
        for i in range(self.SWAPPED):
            layout += ["%s/tree/x%d/s%02d/" % (case, i, j) for j in range(self.BELOW)]
            layout += ["%s/outside/o%d/p%02d/" % (case, i, j) for j in range(self.BELOW)]
        self.make(layout)
        os.makedirs(self.path(case, "away"))
        set_old(tree)
        set_old(outside)
        return tree, outside

    def swap_all(self, case):
        for i in range(self.SWAPPED):
            name = "x%d" % i
            os.rename(self.path(case, "tree", name), self.path(case, "away", name))
            os.symlink(self.path(case, "outside", "o%d" % i), self.path(case, "tree", name))

    def test_a_folder_swapped_for_a_link_leads_nowhere_outside(self):
        for when, watched in (("before", "tree/f100"), ("inside", "tree/x5")):
            for jobs in ("/J:1", "/J:4", "/J:16"):
                case = "%s%s" % (when, jobs[3:])
                with self.subTest(when=when, jobs=jobs):
                    tree, outside = self.make_trees(case)
                    swap = OnFirstEvent(self.path(case, watched), IN_OPEN, lambda: self.swap_all(case))
                    try:
                        r = run([arg_path(tree), "/S", jobs, "01.01.2001"], timeout=300)
                    finally:
                        swap.join()
                    self.assertTrue(swap.done.is_set())
                    for folder in folders_below(outside):
                        self.assertEqual(mtime(folder), OLD, folder)
                    self.assertEqual(r.code, 1, r.err)
                    self.assertRegex(r.err, rb"velmaron: [^\r\n]*tree\\x\d[^\r\n]*: ")


@unittest.skipUnless(WINDOWS, "the Windows disk's walk through handles")
class LinksAndLoops(TreeCase):
    LAYOUT = ["tree/a/b/f", "tree/c/f", "outside/o/f"]

    def setUp(self):
        super().setUp()
        self.make(self.LAYOUT)
        os.symlink(self.path("outside"), self.path("tree", "out"))
        os.symlink("..", self.path("tree", "c", "up"))
        set_old(self.path("outside"))

    def test_a_link_is_an_entry_never_a_way_in(self):
        tree = arg_path(self.path("tree"))
        listed = run([tree, "/S", "/L"])
        self.assertEqual((listed.code, listed.err), (0, b""))
        paths = [listed_path(line).lstrip(b"=") for line in listed.out.splitlines()]
        # Each folder once, in the walk's order; the loop and the link's
        # target never.
        expected = [tree + "\\a\\b", tree + "\\a", tree + "\\c", tree]
        self.assertEqual(sorted(paths), sorted(p.encode() for p in expected))
        self.assertEqual(paths[-1], tree.encode())
        done = run([tree, "/S", "01.01.2001 00:00:00"])
        self.assertEqual((done.code, done.err), (0, b""))
        for rel in ("tree", "tree/a", "tree/a/b", "tree/c"):
            self.assertEqual(mtime(self.path(rel)), GIVEN, rel)
        for folder in folders_below(self.path("outside")):
            self.assertEqual(mtime(folder), OLD, folder)

    def test_a_named_link_is_walked_as_the_folder_it_names(self):
        done = run([arg_path(self.path("tree", "out")), "/S", "01.01.2001 00:00:00"])
        self.assertEqual((done.code, done.err), (0, b""))
        self.assertEqual(mtime(self.path("outside", "o")), GIVEN)


@unittest.skipUnless(WINDOWS and RUNNER, "a Wine prefix whose drives are scratch folders")
class SystemDriveRoot(TreeCase):
    """C: of the test prefix is pointed at a scratch folder for the test,
    holding a link to the prefix's own Windows folder (so Wine still finds
    it, and the walk must not enter it); S: is another scratch folder."""

    def setUp(self):
        super().setUp()
        self.devices = os.path.join(wine_prefix.prefix(), "dosdevices")
        self.system = os.path.realpath(os.path.join(self.devices, "c:"))
        original = os.readlink(os.path.join(self.devices, "c:"))
        self.windows = os.path.join(self.system, "windows")
        self.make(["c/photos/2001/", "c/photos/2002/", "s/card/dcim/"])
        set_old(self.path("c"))
        set_old(self.path("s"))
        os.symlink(self.windows, self.path("c", "windows"))
        self.windows_time = os.stat(self.windows).st_mtime_ns
        self.point("c:", self.path("c"))
        self.addCleanup(self.point, "c:", original)
        self.point("s:", self.path("s"))
        self.addCleanup(os.unlink, os.path.join(self.devices, "s:"))

    def point(self, drive, target):
        link = os.path.join(self.devices, drive)
        os.symlink(target, link + ".new")
        os.replace(link + ".new", link)

    def test_the_system_drives_root_is_refused_however_named(self):
        for spelling in ("C:\\", "c:/", "\\\\?\\C:\\", "C:\\windows\\..", arg_path(self.path("c"))):
            with self.subTest(spelling=spelling):
                r = run([spelling, "/S", "01.01.2001"])
                self.assertEqual(r.code, 2, r.err)
                self.assertIn(REFUSED, r.err)
                # (Wine adds its profile folders to a C: that lacks them.)
                for folder in folders_below(self.path("c", "photos")):
                    self.assertEqual(mtime(folder), OLD, folder)

    def test_its_own_time_the_override_and_other_drives_are_allowed(self):
        listed = run(["C:\\", "/L"])
        self.assertEqual((listed.code, listed.err), (0, b""))
        for args, top in ((["C:\\", "--no-preserve-root"], "c"), (["S:\\"], "s")):
            with self.subTest(args=args):
                r = run(args + ["/S", "01.01.2001"])
                self.assertEqual((r.code, r.err), (0, b""))
                for rel in ("photos", "photos/2001", "card", "card/dcim"):
                    if os.path.isdir(self.path(top, rel)):
                        self.assertEqual(mtime(self.path(top, rel)), GIVEN, rel)
        # The link to the Windows folder is an entry of C:\, never entered.
        self.assertEqual(os.stat(self.windows).st_mtime_ns, self.windows_time)


if __name__ == "__main__":
    unittest.main()
