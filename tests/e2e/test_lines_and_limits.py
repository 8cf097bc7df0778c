"""End-to-end: one line is one directory whatever the names, closed or
unreadable standard descriptors neither hang nor pass for input, a listing
ends with its reader, and the progress line shows only on a terminal."""
import errno
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import termios
import time
import unittest

from harness import BIN, EOL, RUNNER, TZ, WINDOWS, TreeCase, local, mtime, run, set_mtime, without_old_times

OLD = local(2001, 1, 1)
FILE_TIME = local(2003, 3, 3)
NO_TIME = b": no visible entry to take a time from; time kept\n"


@unittest.skipIf(WINDOWS, "control characters and bytes that are no UTF-8 in names")
class NamesThatAreNoText(TreeCase):
    def test_each_name_is_one_line_and_never_a_control_sequence(self):
        # (name, its path as /L and standard error write it, quoted whole);
        # each holds one file but "empty-" ones, which fail and so reach
        # standard error too.
        names = [
            (b"plain \xc3\xa9", b"t/plain \xc3\xa9"),
            (b"x\r\nError 5  fake", b"$'t/x\\r\\nError 5  fake'"),
            (b"empty-\x1b]0;owned\x07\x1b[2J", b"$'t/empty-\\x1b]0;owned\\x07\\x1b[2J'"),
            (b"empty-line\nfeed", b"$'t/empty-line\\nfeed'"),
            (b"c1-\xc2\x9b31m", b"$'t/c1-\\xc2\\x9b31m'"),
            (b"latin-\xe9", b"$'t/latin-\\xe9'"),
            (b"=eq", b"t/=eq"),
            (b"it's", b"t/it's"),
        ]
        top = os.path.join(os.fsencode(self.root), b"t")
        os.mkdir(top)
        for name, _ in names:
            os.mkdir(os.path.join(top, name))
            if not name.startswith(b"empty-"):
                open(os.path.join(top, name, b"f"), "wb").close()
                os.utime(os.path.join(top, name, b"f"), (FILE_TIME, FILE_TIME))
        shown = {os.path.join(b"t", n): e for n, e in names}
        r = run(["t", "/S", "/L"], cwd=self.root)
        self.assertEqual(r.code, 1)
        lines = without_old_times(r.out).split(EOL)
        self.assertEqual(lines.pop(), b"")
        expected = {b"03.03.2003 00:00:00  " + e for n, e in shown.items() if b"/empty-" not in n}
        expected |= {b"Error 22  " + e for n, e in shown.items() if b"/empty-" in n}
        expected.add(b"03.03.2003 00:00:00  t")
        self.assertEqual(sorted(lines), sorted(expected))
        self.assertEqual(sorted(r.err.split(b"\n")[:-1]),
                         sorted(b"velmaron: " + e + NO_TIME[:-1] for n, e in shown.items() if b"/empty-" in n))
        # The shell reads each quoted path back as the very name.
        for path, written in shown.items():
            if written.startswith(b"$'"):
                self.assertEqual(subprocess.run(["bash", "-c", b"printf %s " + written], capture_output=True).stdout,
                                 path)
        # The run writes the same escaped names on standard error.
        r = run(["t", "/S"], cwd=self.root)
        self.assertEqual((r.code, r.out), (1, (b"Error 22" + EOL) * 2))
        self.assertNotIn(b"\x1b", r.err)
        self.assertEqual(r.err.count(b"\n"), 2)

    def test_the_unchanged_mark_and_a_name_that_begins_with_it(self):
        self.make(["=old/f"], {"=old/f": FILE_TIME, "=old/": OLD})
        cases = [(b"03.03.2003 00:00:00  was 01.01.2001 00:00:00  $'=old'" + EOL, False),
                 (b"03.03.2003 00:00:00  =$'=old'" + EOL, True)]
        for listing, after_run in cases:
            if after_run:
                self.assertEqual(run(["=old", "/S"], cwd=self.root).code, 0)
            r = run(["=old", "/S", "/L"], cwd=self.root)
            self.assertEqual((r.code, r.out, r.err), (0, listing, b""))


@unittest.skipIf(WINDOWS, "POSIX descriptors")
class StandardDescriptors(TreeCase):
    def test_closed_descriptors_neither_hang_the_run_nor_take_its_files(self):
        # 1,500 directories without a time each have a line on standard error:
        # written into a pipe of the program's own, they would block it.
        for i in range(1500):
            os.makedirs(self.path("d", "%04d" % i))
        os.makedirs(self.path("d", "full"))
        open(self.path("d", "full", "f"), "wb").close()
        set_mtime(self.path("d", "full", "f"), FILE_TIME)
        closers = {"1 and 2": (1, 2), "0, 1 and 2": (0, 1, 2), "2": (2,)}
        for label, fds in closers.items():
            with self.subTest(closed=label):
                set_mtime(self.path("d", "full"), OLD)
                completed = subprocess.run(
                    RUNNER + [BIN, self.path("d"), "/S", "/P"], input=b"\n" if 0 not in fds else None,
                    stdin=subprocess.DEVNULL if 0 in fds else None, capture_output=True, timeout=60,
                    env=dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8"),
                    preexec_fn=lambda fds=fds: [os.close(fd) for fd in fds])
                if 0 in fds:
                    # A closed standard input is no empty line: nothing is set.
                    self.assertEqual((completed.returncode, mtime(self.path("d", "full"))), (2, OLD))
                else:
                    self.assertEqual((completed.returncode, mtime(self.path("d", "full"))), (1, FILE_TIME))

    def test_a_piped_input_that_cannot_be_read_is_an_error_and_sets_nothing(self):
        self.make(["d/sub/f"], {"d/sub/f": FILE_TIME, "d/sub/": OLD, "d/": OLD})
        d = self.path("d")
        directory = os.open(self.root, os.O_RDONLY)
        self.addCleanup(os.close, directory)
        cases = [
            ("closed", {"preexec_fn": lambda: os.close(0)}, errno.EBADF),
            ("a directory", {"stdin": directory}, errno.EISDIR),
        ]
        for label, how, code in cases:
            for options in [["/P"], ["/P", "/S"], ["/P", "/L"]]:
                with self.subTest(stdin=label, options=options):
                    completed = subprocess.run(RUNNER + [BIN, d] + options, capture_output=True, timeout=60,
                                               env=dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8"), **how)
                    self.assertEqual((completed.returncode, completed.stdout, completed.stderr),
                                     (2, b"", b"velmaron: standard input: " + os.strerror(code).encode() + b"\n"))
                    self.assertEqual((mtime(d), mtime(self.path("d", "sub"))), (OLD, OLD))
        # The end of input still asks for the entry times.
        r = run([d, "/P", "/S"], stdin=b"")
        self.assertEqual((r.code, mtime(d)), (0, FILE_TIME))


@unittest.skipIf(WINDOWS, "POSIX pipes")
class AListingAndItsReader(TreeCase):
    def test_the_listing_ends_when_its_reader_goes_and_the_run_does_not(self):
        # Every directory is empty, so each has its line on standard error:
        # their count shows how far the walk went.
        dirs = 3000
        for i in range(dirs):
            os.makedirs(self.path("d", "%04d" % i))
        for options, whole in [(["/S", "/L"], False), (["/S"], True)]:
            with self.subTest(options=options):
                reader = subprocess.Popen(["head", "-c", "1"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
                completed = subprocess.run(RUNNER + [BIN, self.path("d")] + options, stdout=reader.stdin,
                                           stderr=subprocess.PIPE, timeout=120,
                                           env=dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8"))
                reader.stdin.close()
                reader.wait()
                # Quietly: no word about the pipe, no death by SIGPIPE.
                self.assertEqual(completed.returncode, 1)
                reports = completed.stderr.split(b"\n")[:-1]
                self.assertTrue(all(line.endswith(NO_TIME[:-1]) for line in reports), reports[:3])
                if whole:
                    self.assertEqual(len(reports), dirs)
                else:
                    self.assertLess(len(reports), dirs // 2)


def run_on_terminal(args, columns, hold_seconds=0.0):
    """The program with standard error on a pseudo-terminal of `columns` and
    standard output on a pipe that is not read for hold_seconds, so that a run
    lasts that long however fast the machine. (status, stdout, terminal bytes)"""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST  # the bytes as written, no CR added
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    process = subprocess.Popen(RUNNER + [BIN] + args, stdout=subprocess.PIPE, stderr=slave,
                               env=dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8"))
    os.close(slave)
    screen = b""
    deadline = time.monotonic() + hold_seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            screen += os.read(master, 65536)
    out, _ = process.communicate(timeout=120)
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO once the program's end is closed
            break
        if not chunk:
            break
        screen += chunk
    os.close(master)
    return process.returncode, out, screen


@unittest.skipIf(WINDOWS or RUNNER, "a POSIX pseudo-terminal")
class ProgressLine(TreeCase):
    def setUp(self):
        super().setUp()
        # More listing than a pipe holds (64 KiB): held, the run waits. One
        # directory is empty and has its report on standard error.
        for i in range(2000):
            inner = self.path("tree", "a directory with a long name %04d" % i, "inner")
            os.makedirs(inner)
            open(os.path.join(inner, "f"), "wb").close()
        os.makedirs(self.path("tree", "zz-empty"))

    def test_a_long_run_shows_one_line_erased_before_every_other_and_at_the_end(self):
        code, out, screen = run_on_terminal([self.path("tree"), "/S", "/L"], 60, hold_seconds=1.5)
        self.assertEqual(code, 1)
        self.assertEqual(out.count(EOL), 4002)
        drawn = re.findall(rb"\r(\d+ directories done  [^\r]*)", screen)
        self.assertTrue(drawn, screen[:200])
        for text in drawn:
            line = text.decode().rstrip(" ")
            self.assertLessEqual(len(line), 59, line)
        # The report of the empty directory comes on a line of its own.
        report = b"velmaron: " + self.path("tree", "zz-empty").encode() + NO_TIME
        self.assertIn(report, screen)
        before = screen[:screen.index(report)]
        self.assertRegex(before, rb"(\A|\r +\r)\Z")
        # The last thing on the terminal is the erasing of the line.
        self.assertRegex(screen, rb"\r +\r\Z")

    def test_never_a_byte_when_quiet_or_quick(self):
        # A handful of directories is done long before a second has passed,
        # however slow the build.
        self.make(["small/a/f", "small/zz-empty/"])
        for top, args, hold in [("tree", ["/S", "/L", "--quiet"], 1.5), ("small", ["/S", "/L"], 0.0)]:
            with self.subTest(top=top, args=args, hold=hold):
                code, out, screen = run_on_terminal([self.path(top)] + args, 80, hold_seconds=hold)
                self.assertEqual(code, 1)
                self.assertEqual(screen, b"velmaron: " + self.path(top, "zz-empty").encode() + NO_TIME)


if __name__ == "__main__":
    unittest.main()
