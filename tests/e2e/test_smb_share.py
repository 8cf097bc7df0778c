"""End-to-end: a tree on a real SMB share (Samba's server, mounted with
smbnetfs) ends with the very times the same tree gets on a local disk, as
the server keeps them, at every thread count, and the run writes what a run
on the local disk writes, byte for byte, in the same order. The share is
brought up once for the class (smb_share.py)."""
import os
import random
import shutil
import subprocess
import tempfile
import unittest

import smb_share
from harness import BIN, WINDOWS, local, mtime, run, set_mtime

# (options, a name for the case, the local run's exit status: 1 where the
# folders that hold only hidden entries have no time to take); every case
# runs on a fresh copy of the tree.
SETTING = [
    (["/S"], "oldest", 1),
    (["/S", "/N"], "newest", 1),
    (["/S", "2001-02-03T04:05:06"], "a given time", 0),
]
LISTING = [(["/S", "/L"], "oldest, listed"), (["/S", "/N", "/L"], "newest, listed")]
THREADS = [[], ["--jobs", "1"], ["--jobs", "4"]]


def make_tree(top, seed=7, folders=150, files=450):
    """A nested tree with files from 1985 to 2020, folders of their own
    varied times, hidden files and folders among them, and a few folders
    whose only entries are hidden (no time to take); returns its folders,
    relative to top's parent."""
    rng = random.Random(seed)
    name = os.path.basename(top)
    dirs = [name]
    os.makedirs(top)
    while len(dirs) < folders:
        parent = rng.choice(dirs)
        hidden = "." if rng.random() < 0.04 else ""
        dirs.append("%s/%sd%03d" % (parent, hidden, len(dirs)))
        os.mkdir(os.path.join(os.path.dirname(top), dirs[-1]))
    only_hidden = set(rng.sample(dirs[1:], 3))
    for number in range(files):
        folder = rng.choice([d for d in dirs if d not in only_hidden] if number % 10 else dirs)
        hidden = "." if folder in only_hidden or rng.random() < 0.05 else ""
        path = os.path.join(os.path.dirname(top), folder, "%sf%04d.jpg" % (hidden, number))
        with open(path, "wb") as f:
            f.write(b"%d" % number)
        set_mtime(path, rng.randint(local(1985, 1, 1), local(2020, 12, 31)))
    # Deepest first, so that making a folder's entries does not move its time.
    for folder in sorted(dirs, key=lambda d: -d.count("/")):
        set_mtime(os.path.join(os.path.dirname(top), folder), rng.randint(local(1990, 1, 1), local(2020, 1, 1)))
    return dirs


@unittest.skipIf(WINDOWS, "smbnetfs is a Linux FUSE client")
class SmbShareThroughSmbnetfs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BIN:
            raise unittest.SkipTest("VELMARON_BIN is not set")
        smb_share.skip_or_fail_unless_available()
        cls.scratch = tempfile.mkdtemp(prefix="velmaron-e2e-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch, True)
        cls.template = os.path.join(cls.scratch, "template", "tree")
        cls.folders = make_tree(cls.template)
        cls.share = smb_share.SmbShare()
        cls.addClassCleanup(cls.take_down)
        cls.share.start()

    @classmethod
    def take_down(cls):
        left = cls.share.stop()
        if left:
            raise AssertionError("the share left behind: " + ", ".join(left))

    def copies(self, case):
        """The tree afresh in a local folder and in the server's backing
        folder (owned by the share's user, who sets the times there); returns
        the local parent, the backing parent and the parent through the mount."""
        on_disk = os.path.join(self.scratch, "local-" + case)
        backing = os.path.join(self.share.backing, case)
        for parent in (on_disk, backing):
            os.mkdir(parent)
            subprocess.run(["cp", "-a", self.template, parent], check=True)
        subprocess.run(["chown", "-R", "%d:%d" % (self.share.uid, self.share.gid), backing], check=True)
        return on_disk, backing, os.path.join(self.share.root, case)

    def folder_times(self, parent):
        return {rel: mtime(os.path.join(parent, rel)) for rel in self.folders}

    def run_both(self, case, options):
        """The run on the local copy and the same run through the mount, each
        from the tree's parent, so that both name the same paths."""
        on_disk, backing, mounted = self.copies(case)
        before = self.folder_times(on_disk)
        local_run = run(["tree"] + options, cwd=on_disk)
        share_run = run(["tree"] + options, cwd=mounted)
        return before, (local_run, self.folder_times(on_disk)), (share_run, self.folder_times(backing))

    def test_every_time_set_reaches_the_server(self):
        for number, ((options, name, code), jobs) in enumerate((c, j) for c in SETTING for j in THREADS):
            with self.subTest(case=name, jobs=jobs or "default"):
                before, (on_disk, local_times), (on_share, server_times) = self.run_both(
                    "set-%d" % number, options + jobs)
                # The local result is a real change, with the folders that
                # have no time to take among it, so that a share that keeps
                # every old time, or loses one more, cannot pass for it.
                self.assertNotEqual(local_times, before)
                self.assertEqual(on_disk.code, code, on_disk.err)
                self.assertEqual((on_share.code, on_share.out, on_share.err),
                                 (on_disk.code, on_disk.out, on_disk.err))
                changed = {rel: t for rel, t in server_times.items() if t != local_times[rel]}
                self.assertEqual(changed, {}, "%d of %d folders on the server are not at the local run's time"
                                 % (len(changed), len(self.folders)))

    def test_a_listing_is_that_of_the_local_disk_and_changes_nothing(self):
        for number, ((options, name), jobs) in enumerate((c, j) for c in LISTING for j in THREADS):
            with self.subTest(case=name, jobs=jobs or "default"):
                before, (on_disk, local_times), (on_share, server_times) = self.run_both(
                    "list-%d" % number, options + jobs)
                self.assertEqual(local_times, before)
                self.assertEqual(len(on_disk.out.splitlines()), len(self.folders) - self.hidden_folders())
                self.assertEqual((on_share.code, on_share.out, on_share.err),
                                 (on_disk.code, on_disk.out, on_disk.err))
                self.assertEqual(server_times, before)

    def hidden_folders(self):
        """Folders the walk never enters: hidden ones and all below them."""
        return sum(1 for rel in self.folders if "/." in rel)


if __name__ == "__main__":
    unittest.main()
