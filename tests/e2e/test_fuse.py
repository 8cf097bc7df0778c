"""End-to-end: a tree behind a FUSE mount that keeps no Windows attributes,
as sshfs, rclone and most network mounts are, gives exactly what the same
tree gives on a local disk. The mount is the project's own pass-through
(tests/fuse), whose path the build hands over in VELMARON_FUSE_PASSTHROUGH."""
import contextlib
import itertools
import os
import shutil
import tempfile
import unittest

from harness import WINDOWS, TreeCase, local, mtime, quietly, run, set_mtime

PASSTHROUGH = os.environ.get("VELMARON_FUSE_PASSTHROUGH", "")

# A file system that has no extended attributes at all (getxattr ENOSYS, which
# the kernel turns into EOPNOTSUPP), one that has none by any name (ENODATA),
# and both again under a name that ntfs-3g may have, where the first entry is
# asked and its answer rules Windows attributes out.
MOUNTS = [
    ("no extended attributes", ["--xattrs=none"]),
    ("empty extended attributes", ["--xattrs=empty"]),
    ("no extended attributes, named like ntfs-3g", ["--xattrs=none", "-o", "subtype=ntfs-3g"]),
    ("empty extended attributes, named like ntfs-3g", ["--xattrs=empty", "-o", "subtype=ntfs-3g"]),
]

# Three levels, the oldest and the newest file each in a different branch,
# and hidden entries older and newer than everything visible.
FILES = {
    "tree/a/b/f": local(2005, 5, 5),
    "tree/a/b/.old": local(1990, 1, 1),
    "tree/a/h": local(2007, 7, 7),
    "tree/c/g": local(2006, 6, 6),
    "tree/c/d/e": local(2008, 8, 8),
    "tree/.cache/x": local(1991, 1, 1),
    "tree/.newer": local(2030, 1, 1),
}
FOLDERS = ["tree", "tree/a", "tree/a/b", "tree/c", "tree/c/d", "tree/.cache"]
BEFORE = local(2020, 2, 2, 12, 0, 0)


@unittest.skipIf(WINDOWS, "FUSE mounts are a POSIX matter")
class FuseWithoutWindowsAttributes(TreeCase):
    def setUp(self):
        super().setUp()
        if not PASSTHROUGH or not os.path.isfile(PASSTHROUGH):
            self.skipTest("the FUSE pass-through is not built (libfuse3-dev and pkg-config were "
                          "not found when configuring)")
        if not os.path.exists("/dev/fuse"):
            self.skipTest("FUSE is unavailable here: no /dev/fuse")
        if shutil.which("fusermount3") is None:
            self.skipTest("not installed: fusermount3 (apt-get install fuse3)")
        # Whether this machine lets us mount at all, asked once for the test
        # so that it skips with one reason; a later mount that fails is a fault.
        probe = tempfile.mkdtemp(prefix="probe-", dir=self.root)
        started = quietly([PASSTHROUGH, probe, probe])
        if started.returncode != 0:
            self.skipTest("FUSE is unavailable here, the pass-through cannot mount: "
                          + started.stderr.decode(errors="replace").strip())
        self.unmount(probe)

    def make_tree(self, parent):
        for rel, seconds in sorted(FILES.items()):
            full = os.path.join(parent, rel)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(b"content of " + rel.encode())
            set_mtime(full, seconds)
        for rel in FOLDERS:
            set_mtime(os.path.join(parent, rel), BEFORE)

    @contextlib.contextmanager
    def mounted(self, source, options):
        """The pass-through of source, mounted in a fresh folder of the test's
        own; unmounted on the way out, whatever happened inside."""
        mount_point = tempfile.mkdtemp(prefix="mounted-", dir=self.root)
        started = quietly([PASSTHROUGH] + options + [source, mount_point])
        self.assertEqual(started.returncode, 0, started.stderr.decode(errors="replace"))
        try:
            yield mount_point
        finally:
            self.unmount(mount_point)

    def unmount(self, mount_point):
        if quietly(["fusermount3", "-u", mount_point]).returncode == 0:
            return
        # Still busy: detached all the same, so that nothing is left mounted.
        lazily = quietly(["fusermount3", "-u", "-z", mount_point])
        self.fail("could not unmount " + mount_point + " at once"
                  + ("" if lazily.returncode == 0 else "; not even lazily"))

    def folder_times(self, parent):
        return {rel: mtime(os.path.join(parent, rel)) for rel in FOLDERS}

    def run_on_a_fresh_share(self, options, mount_options):
        """The run on a fresh tree behind a mount with mount_options: its
        result, the folders' times in the source, and as the mount showed them."""
        share = self.path("share")
        shutil.rmtree(share, ignore_errors=True)
        self.make_tree(share)
        with self.mounted(share, mount_options) as mount_point:
            result = run(["tree"] + options, cwd=mount_point)
            seen_through_mount = self.folder_times(mount_point)
        return result, self.folder_times(share), seen_through_mount

    def test_search_list_and_times_are_those_of_a_local_disk(self):
        # What the local disk gives is spelled out too, so that a tree left
        # alone on both sides cannot pass for the same result.
        settled = {"tree": local(2005, 5, 5), "tree/a": local(2005, 5, 5), "tree/a/b": local(2005, 5, 5),
                   "tree/c": local(2006, 6, 6), "tree/c/d": local(2008, 8, 8), "tree/.cache": BEFORE}
        newest = {"tree": local(2008, 8, 8), "tree/a": local(2007, 7, 7), "tree/a/b": local(2005, 5, 5),
                  "tree/c": local(2008, 8, 8), "tree/c/d": local(2008, 8, 8), "tree/.cache": BEFORE}
        untouched = dict.fromkeys(FOLDERS, BEFORE)
        cases = [(["/S"], settled), (["/S", "/N"], newest),
                 (["/S", "/L"], untouched), (["/S", "/N", "/L"], untouched)]
        for number, (options, times) in enumerate(cases):
            disk = self.path("disk-%d" % number)
            self.make_tree(disk)
            on_disk = run(["tree"] + options, cwd=disk)
            self.assertEqual((on_disk.code, on_disk.err, self.folder_times(disk)), (0, b"", times), options)
            self.assertEqual(on_disk.out == b"", "/L" not in options, options)
            for name, mount_options in MOUNTS:
                with self.subTest(options=options, mount=name):
                    on_mount, on_share, seen_through_mount = self.run_on_a_fresh_share(options, mount_options)
                    self.assertEqual((on_mount.code, on_mount.out, on_mount.err), (0, on_disk.out, b""))
                    self.assertEqual(on_share, times)
                    self.assertEqual(seen_through_mount, times)

    def test_a_client_that_ignores_a_rewind_or_drops_a_time_gives_the_local_result(self):
        # Two faults of real share clients: a listing asked again from the
        # start of an open directory comes back empty, and a last-write time
        # set without the access time is answered with success and dropped.
        # Neither may change what is set or printed, on any number of threads.
        faults = [("ignores a rewind", ["--ignore-rewind"]),
                  ("drops a time set without the access time", ["--drop-times=atime-omitted"]),
                  ("both", ["--ignore-rewind", "--drop-times=atime-omitted"])]
        runs = [["/S"], ["/S", "--jobs", "1"], ["/S", "--jobs", "8"], ["/S", "/N"], ["/S", "/L"], []]
        for number, options in enumerate(runs):
            disk = self.path("disk-%d" % number)
            self.make_tree(disk)
            on_disk = run(["tree"] + options, cwd=disk)
            self.assertEqual((on_disk.code, on_disk.err), (0, b""), options)
            for name, mount_options in faults:
                with self.subTest(options=options, mount=name):
                    on_mount, on_share, _ = self.run_on_a_fresh_share(options, mount_options)
                    self.assertEqual((on_mount.code, on_mount.out, on_mount.err), (0, on_disk.out, b""))
                    self.assertEqual(on_share, self.folder_times(disk))

    def test_a_time_the_file_system_does_not_keep_is_a_failure(self):
        # A client that answers every setting with success and keeps nothing:
        # each directory is reported, by path, and the run fails. "tree" then
        # takes the old times its subdirectories kept, which it has already.
        share = self.path("share")
        self.make_tree(share)
        settable = ["tree/a", "tree/a/b", "tree/c", "tree/c/d"]
        for jobs in ["1", "8"]:
            with self.subTest(jobs=jobs), self.mounted(share, ["--drop-times=all"]) as mount_point:
                r = run(["tree", "/S", "--jobs", jobs], cwd=mount_point)
                reported = sorted(line.split(": ")[1] for line in r.err.decode().splitlines())
                self.assertEqual(r.code, 1)
                self.assertEqual(reported, settable, r.err)
                self.assertIn(b"velmaron: tree/a: the file system did not keep the time\n", r.err)
                self.assertEqual(r.out.count(b"Error "), len(settable))
            self.assertEqual(self.folder_times(share), dict.fromkeys(FOLDERS, BEFORE))

    def test_only_a_mount_that_may_be_ntfs3g_is_asked_for_attributes(self):
        # With empty extended attributes every question reaches the file
        # system, where on a share it would be a round trip.
        cases = [("its own name", [], 0),
                 ("named like ntfs-3g", ["-o", "subtype=ntfs-3g"], 1),
                 ("no name, as ntfs-3g on an image", ["-o", "fsname=volume.img"], 1)]
        for number, (name, extra, questions) in enumerate(cases):
            with self.subTest(mount=name):
                share, log = self.path("share-%d" % number), self.path("requests-%d.log" % number)
                self.make_tree(share)
                with self.mounted(share, ["--xattrs=empty", "--log=" + log] + extra) as mount_point:
                    open(log, "w").close()  # from here on, only what the run asks
                    r = run(["tree", "/S"], cwd=mount_point)
                    with open(log) as f:
                        asked = [line for line in f if line.startswith("getxattr ")]
                self.assertEqual((r.code, r.err), (0, b""))
                self.assertEqual(len(asked), questions, "".join(asked[:5]))

    def test_each_directory_is_opened_once_whichever_thread_walks_it(self):
        # Workers take up directories all over the tree and go back up from
        # them: a level passed on the way is not opened again unless it is
        # used, and one another worker holds is taken from that hold.
        share, log = self.path("wide"), self.path("opened.log")
        dirs = ["/".join(f"d{i}" for i in path)
                for depth in range(1, 4) for path in itertools.product(range(4), repeat=depth)]
        for rel in dirs:
            os.makedirs(os.path.join(share, rel), exist_ok=True)
            with open(os.path.join(share, rel, "f"), "wb"):
                pass
        no_cache = ["-o", "entry_timeout=0,attr_timeout=0,negative_timeout=0"]
        with self.mounted(share, ["--log=" + log] + no_cache) as mount_point:
            for jobs in ["1", "8", "32"]:
                with self.subTest(jobs=jobs):
                    open(log, "w").close()
                    r = run([mount_point, "/S", "--jobs", jobs])
                    self.assertEqual((r.code, r.err), (0, b""))
                    with open(log) as f:
                        opened = [line.split()[1] for line in f if line.startswith("opendir ")]
                    # The named directory too: a worker starts from the walk's own hold of it.
                    walked = [""] + dirs
                    self.assertEqual({rel: opened.count("/" + rel) for rel in walked}, dict.fromkeys(walked, 1))

    def requests_of_walks(self, mount_point, log):
        """The requests the mount logged for a run on one thread and for one
        on eight, each a list of its words; every run must succeed."""
        for jobs in ["1", "8"]:
            with self.subTest(jobs=jobs):
                open(log, "w").close()
                r = run(["tree", "/S", "--jobs", jobs], cwd=mount_point)
                self.assertEqual((r.code, r.err), (0, b""))
                with open(log) as f:
                    yield [line.split() for line in f]

    def test_each_entry_costs_one_round_trip_and_never_an_old_answer(self):
        # No cache in the kernel, as on a share that others change: a plain
        # file's time comes with the lookup of its name, asked once by a run
        # on one thread or on many; a time changed behind the mount's back is
        # seen by the next run.
        share, log = self.path("share"), self.path("requests.log")
        self.make_tree(share)
        visible = [rel for rel in FILES if "/." not in rel]
        no_cache = ["-o", "entry_timeout=0,attr_timeout=0,negative_timeout=0"]
        with self.mounted(share, ["--log=" + log] + no_cache) as mount_point:
            for lines in self.requests_of_walks(mount_point, log):
                asked = [line[1] for line in lines if line[0] == "getattr"]
                self.assertEqual({rel: asked.count("/" + rel) for rel in FILES},
                                 {rel: int(rel in visible) for rel in FILES})

            set_mtime(os.path.join(share, "tree/a/b/f"), local(2001, 1, 1))
            r = run(["tree", "/S"], cwd=mount_point)
            self.assertEqual((r.code, r.err), (0, b""))
        self.assertEqual(self.folder_times(share)["tree"], local(2001, 1, 1))

    def test_attributes_that_came_with_the_listing_are_not_asked_for_again(self):
        # A share that lists with attributes (readdirplus) lets the kernel
        # hold them for as long as the mount says: the files' times are taken
        # from there, without a request for any of them.
        share, log = self.path("share"), self.path("requests.log")
        self.make_tree(share)
        held = ["--readdirplus", "-o", "entry_timeout=60,attr_timeout=60"]
        with self.mounted(share, ["--log=" + log] + held) as mount_point:
            for lines in self.requests_of_walks(mount_point, log):
                self.assertIn(["readdir", "/tree", "plus"], lines)
                asked = [line[1] for line in lines if line[0] == "getattr" and line[1][1:] in FILES]
                self.assertEqual(asked, [])
        self.assertEqual(self.folder_times(share)["tree"], local(2005, 5, 5))


if __name__ == "__main__":
    unittest.main()
