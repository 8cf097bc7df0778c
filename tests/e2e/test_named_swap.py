"""End-to-end: the directory named is the one walked. Another directory renamed
into its place the moment the program first opens it is never entered, at any
thread count; in a jail, the name turned into a link to the root at that
moment does not get the jail's root walked."""
import ctypes
import os
import select
import shutil
import subprocess
import threading
import unittest

from harness import BIN, RUNNER, WINDOWS, TreeCase, local, mtime, set_mtime
from test_root_and_mounts import GIVEN_ISO, GIVEN_SECONDS, PRIVATE, make_jail

OLD = local(2001, 1, 1)
IN_OPEN = 0x20
JOBS = [["--jobs", "1"], [], ["--jobs", "4"], ["--jobs", "32"]]


def traced_env(**more):
    """The environment for a run under strace, where LeakSanitizer (which
    stops the threads with ptrace itself) cannot check and would abort."""
    env = dict(os.environ, **more)
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
    return env


def slowed_opens(path):
    """A command prefix under which every open of path (by its name, or
    relative to a descriptor of it) returns 50 ms late: time enough for the
    swap to be done before the program goes on from its first open."""
    return ["strace", "-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=openat",
            "-e", "inject=openat:delay_exit=50000"]


class SwapOnFirstOpen:
    """Calls swap() from a thread of its own as soon as the directory is first
    opened, once; the watch is on the directory itself, wherever it moves."""

    def __init__(self, watched, swap):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, os.fsencode(watched), IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.swap = swap
        self.swapped = False
        self.thread = threading.Thread(target=self.wait)
        self.thread.start()

    def wait(self):
        ready, _, _ = select.select([self.fd], [], [], 60)
        if ready:
            self.swap()
            self.swapped = True

    def close(self):
        self.thread.join()
        os.close(self.fd)


def make_tree(top, levels=(3, 3, 3)):
    """A tree of 1 + 3 + 9 + 27 directories, every one of them old."""
    dirs = [top]
    os.mkdir(top)
    frontier = [top]
    for width in levels:
        frontier = [os.path.join(parent, "d%d" % i) for parent in frontier for i in range(width)]
        for d in frontier:
            os.mkdir(d)
        dirs += frontier
    for d in reversed(dirs):
        set_mtime(d, OLD)
    return [os.path.relpath(d, top) for d in dirs]


@unittest.skipIf(WINDOWS or RUNNER, "inotify and strace on the Linux side")
class NamedDirectorySwapped(TreeCase):
    def test_a_directory_renamed_into_the_named_ones_place_is_never_entered(self):
        for jobs in JOBS:
            with self.subTest(jobs=jobs):
                top, other, away = self.path("T"), self.path("O"), self.path("T.away")
                for d in (top, other, away):
                    shutil.rmtree(d, ignore_errors=True)
                rels = make_tree(top)
                make_tree(other)

                def swap():
                    os.rename(top, away)
                    os.rename(other, top)
                watch = SwapOnFirstOpen(top, swap)
                r = subprocess.run(slowed_opens(top) + [BIN, top, "/S", GIVEN_ISO] + jobs, capture_output=True,
                                   timeout=120, env=traced_env(TZ="UTC", LC_ALL="C.UTF-8"))
                watch.close()
                self.assertTrue(watch.swapped)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
                # What is at the name now is the other tree, untouched; the
                # tree that was opened got its times wherever it went.
                self.assertEqual([rel for rel in rels if mtime(os.path.join(top, rel)) != OLD], [])
                self.assertEqual([rel for rel in rels if mtime(os.path.join(away, rel)) != GIVEN_SECONDS], [])


    def test_the_named_directory_is_reached_by_its_name_once(self):
        # The default thread count is chosen from the file system and by
        # timing a few answers of the directory: that too goes through the one
        # opening, never the name again.
        top = self.path("T")
        make_tree(top, (3, 3))
        log = self.path("opens.log")
        for jobs in JOBS:
            with self.subTest(jobs=jobs):
                r = subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=%file",
                                    BIN, top, "/S", GIVEN_ISO] + jobs,
                                   capture_output=True, timeout=120, env=traced_env(TZ="UTC", LC_ALL="C.UTF-8"))
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
                with open(log, encoding="utf-8", errors="replace") as lines:
                    by_name = [line for line in lines if '"%s"' % top in line and "execve(" not in line]
                self.assertEqual(len(by_name), 1, by_name)


@unittest.skipIf(WINDOWS, "a POSIX root")
class NamedDirectoryTurnedIntoTheRoot(TreeCase):
    """/x in a chroot jail becomes a link to / the moment it is first opened."""

    def setUp(self):
        super().setUp()
        make_jail(self)
        os.makedirs(os.path.join(self.jail, "r1", "r2"))

    def test_the_jails_root_is_never_walked(self):
        x, away = os.path.join(self.jail, "x"), os.path.join(self.jail, "x.away")
        # The jail's root itself changes with the swap; what lies in it must not.
        outside = ["r1/r2", "r1", "proc"]
        for jobs in JOBS:
            with self.subTest(jobs=jobs):
                shutil.rmtree(away, ignore_errors=True)
                if os.path.islink(x):
                    os.unlink(x)
                rels = make_tree(x, (2, 2))
                for rel in outside:
                    set_mtime(os.path.join(self.jail, rel), OLD)

                def swap():
                    os.rename(x, away)
                    os.symlink("/", x)
                watch = SwapOnFirstOpen(x, swap)
                script = 'mount -t proc -o ro proc "$1/proc" && j="$1" && shift && exec chroot "$j" "$@"'
                command = PRIVATE + ["sh", "-c", script, "jail", self.jail, "/velmaron", "/x", "/S", GIVEN_ISO]
                r = subprocess.run(slowed_opens("/x") + command + jobs,
                                   capture_output=True, timeout=120, env=traced_env(TZ="UTC"))
                watch.close()
                self.assertTrue(watch.swapped)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
                self.assertEqual([rel for rel in outside if mtime(os.path.join(self.jail, rel)) != OLD], [])
                self.assertEqual([rel for rel in rels if mtime(os.path.join(away, rel)) != GIVEN_SECONDS], [])


if __name__ == "__main__":
    unittest.main()
