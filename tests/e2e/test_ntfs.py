"""End-to-end: a tree on a real NTFS file system (an image made by mkntfs and
mounted with ntfs-3g under FUSE), where Windows marks entries hidden and
system by attribute bits rather than by name."""
import os
import shutil
import unittest

from harness import EOL, WINDOWS, TreeCase, local, mtime, quietly, run, set_mtime

READ_ONLY, HIDDEN, SYSTEM, DIRECTORY, ARCHIVE = 0x01, 0x02, 0x04, 0x10, 0x20


def set_attributes(path, word):
    """Sets the Windows attribute word as ntfs-3g offers it (big-endian)."""
    os.setxattr(path, "system.ntfs_attrib_be", word.to_bytes(4, "big"), follow_symlinks=False)


@unittest.skipIf(WINDOWS, "ntfs-3g mounts NTFS under FUSE on POSIX systems")
class NtfsVolume(TreeCase):
    def setUp(self):
        super().setUp()
        missing = [tool for tool in ("mkntfs", "ntfs-3g") if shutil.which(tool) is None]
        if missing:
            self.skipTest("not installed: " + ", ".join(missing) + " (apt-get install ntfs-3g)")
        if not os.path.exists("/dev/fuse"):
            self.skipTest("FUSE is unavailable here: no /dev/fuse")
        image, self.volume = self.path("volume.img"), self.path("volume")
        os.mkdir(self.volume)
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        made = quietly(["mkntfs", "-F", "-f", "-q", image])
        if made.returncode != 0:
            self.skipTest("mkntfs failed: " + made.stderr.decode(errors="replace"))
        mounted = quietly(["ntfs-3g", image, self.volume])
        if mounted.returncode != 0:
            self.skipTest("FUSE is unavailable here, ntfs-3g cannot mount: "
                          + mounted.stderr.decode(errors="replace"))
        self.addCleanup(self.unmount)

    def unmount(self):
        for command in (["fusermount3", "-u"], ["fusermount", "-u"], ["umount"]):
            if shutil.which(command[0]) and quietly(command + [self.volume]).returncode == 0:
                return
        self.fail("could not unmount " + self.volume)

    def on_volume(self, *parts):
        return os.path.join(self.volume, *parts)

    def make_archive(self):
        """A folder of photos as Windows leaves it, hidden entries both older and
        newer than every visible one. Returns the untouched times of the
        folders that must not be entered and what they hold."""
        entries = [  # path, Windows attributes, time
            ("archive/2004/img_0001.jpg", ARCHIVE, local(2004, 6, 1)),
            ("archive/2004/img_0002.jpg", ARCHIVE | READ_ONLY, local(2004, 7, 1)),
            ("archive/2004/Thumbs.db", ARCHIVE | HIDDEN | SYSTEM, local(2020, 1, 1)),
            ("archive/2004/desktop.ini", ARCHIVE | HIDDEN | SYSTEM, local(1998, 1, 1)),
            # System alone (ntfs-3g reads a small system file as an Interix device, so a folder).
            ("archive/2004/Cache/entry.bin", ARCHIVE, local(1994, 1, 1)),
            ("archive/2004/Cache/", DIRECTORY | SYSTEM, local(1999, 1, 1)),
            ("archive/2004/.picasa.ini", ARCHIVE, local(1995, 1, 1)),
            ("archive/2004/$RECYCLE.BIN/$R0001.jpg", ARCHIVE, local(1996, 1, 1)),
            ("archive/2004/$RECYCLE.BIN/", DIRECTORY | HIDDEN | SYSTEM, local(1997, 1, 1)),
            ("archive/desktop.ini", ARCHIVE | HIDDEN | SYSTEM, local(1990, 1, 1)),
            ("archive/Thumbs.db", ARCHIVE | HIDDEN, local(2021, 1, 1)),
        ]
        for rel, _, _ in entries:
            full = self.on_volume(rel)
            os.makedirs(full if rel.endswith("/") else os.path.dirname(full), exist_ok=True)
            if not rel.endswith("/"):
                with open(full, "wb") as f:
                    f.write(b"content of " + rel.encode())
        for rel, word, seconds in entries:
            set_attributes(self.on_volume(rel), word)
            set_mtime(self.on_volume(rel), seconds)
        return {self.on_volume(rel): seconds for rel, _, seconds in entries
                if "$RECYCLE.BIN" in rel or "Cache" in rel}

    def test_hidden_and_system_entries_neither_count_nor_are_entered(self):
        cases = [(["/S"], local(2004, 6, 1)), (["/S", "/N"], local(2004, 7, 1))]
        for options, expected in cases:
            with self.subTest(options=options):
                untouched = self.make_archive()
                r = run([self.on_volume("archive")] + options)
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                self.assertEqual(mtime(self.on_volume("archive/2004")), expected)
                self.assertEqual(mtime(self.on_volume("archive")), expected)
                self.assertEqual({path: mtime(path) for path in untouched}, untouched)

    def test_a_folder_holding_only_hidden_entries_has_no_time_to_take(self):
        os.mkdir(self.on_volume("only"))
        with open(self.on_volume("only", "Thumbs.db"), "wb") as f:
            f.write(b"cache")
        set_attributes(self.on_volume("only", "Thumbs.db"), ARCHIVE | HIDDEN | SYSTEM)
        set_mtime(self.on_volume("only"), local(2001, 1, 1))
        r = run([self.on_volume("only")])
        self.assertEqual((r.code, r.out), (1, b"Error 22" + EOL))
        self.assertStderr(r.err, [(self.on_volume("only"), "no visible entry to take a time from; time kept")])
        self.assertEqual(mtime(self.on_volume("only")), local(2001, 1, 1))


if __name__ == "__main__":
    unittest.main()
