"""/P reads exactly one line of standard input: whatever follows is left to the
next reader of that input, whether it is a file, a pipe, a terminal or a
socket, and whether the caller left it blocking or not. A line may be 16 MiB
long; past that the read stops and the text is no timestamp, in bounded
memory however much input there is.

The exit status after an unreadable timestamp is not asserted here; the cases
check the report, the untouched directory and the input left over."""
import os
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from harness import BIN, EOL, RUNNER, TZ, WINDOWS, TreeCase, arg_path, echoed, local, mtime, set_mtime, usage

if WINDOWS:
    from test_windows import windows_local as given_local
else:
    given_local = local

GERMAN_HINT = "DD.MM.YYYY HH:NN:SS"
OLD = local(2020, 1, 1, 0, 0, 0)
LIMIT = 16 << 20
THREE_LINES = b"12.11.2008 13:44\nline 2\nline 3\n"


def report(text):
    return b"Invalid timestamp: " + echoed(text) + b"." + EOL * 2 + usage(GERMAN_HINT)


def start(args, stdin):
    """The program on a given standard input descriptor, under the tests' zone and locale."""
    env = dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8")
    return subprocess.Popen(RUNNER + [BIN] + [str(a) for a in args], stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)


def read_all(fd):
    """What is left in a descriptor, which may be non-blocking and never end (a terminal)."""
    os.set_blocking(fd, False)
    data = b""
    while True:
        try:
            part = os.read(fd, 1 << 20)
        except (BlockingIOError, OSError):
            return data
        if not part:
            return data
        data += part


class Feeder:
    """Writes input into a pipe from a thread, so that it may be longer than
    the pipe holds, and closes the pipe at the end unless told otherwise."""

    def __init__(self, data, delay=0.0):
        self.read_end, self.write_end = os.pipe()
        self.thread = threading.Thread(target=self.feed, args=(data, delay), daemon=True)
        self.thread.start()

    def feed(self, data, delay):
        time.sleep(delay)
        try:
            view = memoryview(data)
            while view:
                view = view[os.write(self.write_end, view[:1 << 16]):]
        except OSError:
            pass  # the reader has gone: it took what it wanted
        os.close(self.write_end)

    def finish(self):
        self.thread.join(timeout=60)


class OneLineAndNothingMore(TreeCase):
    def setUp(self):
        super().setUp()
        self.make(["d/"], {"d/": OLD})
        self.d = arg_path(self.path("d"))

    def run_on(self, kind, data):
        """Runs d /P with data on standard input of a kind; returns the
        result and what the input still holds afterwards."""
        if kind == "file":
            with tempfile.TemporaryFile(dir=self.root) as f:
                f.write(data)
                f.seek(0)
                p = start([self.d, "/P"], f)
                out, err = p.communicate(timeout=300)
                return p.returncode, out, f.read()
        feeder = Feeder(data, delay=0.3 if kind == "non-blocking pipe" else 0.0)
        if kind == "non-blocking pipe":
            os.set_blocking(feeder.read_end, False)
        try:
            p = start([self.d, "/P"], feeder.read_end)
            out, err = p.communicate(timeout=300)
            feeder.finish()
            return p.returncode, out, read_all(feeder.read_end)
        finally:
            os.close(feeder.read_end)

    def test_the_rest_of_the_input_is_left_for_the_next_reader(self):
        given = given_local(2008, 11, 12, 13, 44, 0)
        long_date = b"12.11.2008" + b" " * ((8 << 20) - 10)
        cases = [
            (THREE_LINES, given, b"line 2\nline 3\n"),
            (b"12.11.2008 13:44\r\nline 2\r\n", given, b"line 2\r\n"),
            (b"12.11.2008 13:44\x1aline 2\n", given, b"line 2\n"),
            (b"12.11.2008 13:44", given, b""),
            (b"nonsense\nline 2\n", report(b"nonsense"), b"line 2\n"),
            # An 8 MiB line, with no read past its end and no slowdown that matters.
            (long_date + b"\nline 2\n", given_local(2008, 11, 12, 0, 0, 0), b"line 2\n"),
        ]
        kinds = ["file", "pipe"] + ([] if WINDOWS else ["non-blocking pipe"])
        for kind in kinds:
            for data, expected, rest in cases:
                with self.subTest(kind=kind, data=data[:24]):
                    set_mtime(self.path("d"), OLD)
                    code, out, left = self.run_on(kind, data)
                    self.assertEqual(left, rest)
                    if isinstance(expected, bytes):
                        self.assertEqual((code, out, mtime(self.path("d"))), (2, expected, OLD))
                    else:
                        self.assertEqual((code, out, mtime(self.path("d"))), (0, b"", expected))

    def test_a_shell_group_gets_the_following_lines(self):
        """{ velmaron d /P; cat; } < three-lines.txt, and the same from a pipe."""
        lines = os.path.join(self.root, "three-lines.txt")
        with open(lines, "wb") as f:
            f.write(THREE_LINES)
        program = " ".join("'%s'" % word for word in RUNNER + [BIN, self.d])
        env = dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8")
        for script in ['{ %s /P; cat; } < "$0"' % program, 'cat "$0" | { %s /P; cat; }' % program]:
            with self.subTest(script=script[:20]):
                set_mtime(self.path("d"), OLD)
                completed = subprocess.run(["bash", "-c", script, lines], capture_output=True, env=env, timeout=120)
                self.assertEqual(completed.stdout, b"line 2\nline 3\n")
                self.assertEqual(mtime(self.path("d")), given_local(2008, 11, 12, 13, 44, 0))

    @unittest.skipIf(WINDOWS, "POSIX terminals and sockets")
    def test_terminals_and_sockets_give_up_no_more_than_the_line(self):
        master, slave = os.openpty()
        left, right = socket.socketpair()
        try:
            for kind, stdin, write, rest_of in [
                    ("terminal", slave, lambda data: os.write(master, data), lambda: read_all(slave)),
                    ("socket", right.fileno(), left.sendall, lambda: read_all(right.fileno()))]:
                with self.subTest(kind=kind):
                    set_mtime(self.path("d"), OLD)
                    write(THREE_LINES)
                    p = start([self.d, "/P"], stdin)
                    out, err = p.communicate(timeout=60)
                    self.assertEqual((p.returncode, out), (0, b""))
                    self.assertEqual(mtime(self.path("d")), local(2008, 11, 12, 13, 44, 0))
                    self.assertEqual(rest_of(), b"line 2\nline 3\n")
        finally:
            for fd in (master, slave):
                os.close(fd)
            left.close()
            right.close()


class SixteenMebibytes(TreeCase):
    def setUp(self):
        super().setUp()
        self.make(["d/"], {"d/": OLD})
        self.d = arg_path(self.path("d"))

    def test_a_line_is_kept_up_to_16_mib_and_past_that_is_no_timestamp(self):
        """A valid date whose line goes on in blanks: up to the limit a date,
        past it only the beginning of a line, whatever that beginning says."""
        head = b"12.11.2008"
        exact = head + b" " * (LIMIT - len(head))
        cases = [
            (exact + b"\r\nline 2\n", None, b"line 2\n"),
            (exact + b" \nline 2\n", exact, b" \nline 2\n"),
            (exact + b"\rx", exact, b"x"),
        ]
        for data, echoed, rest in cases:
            with self.subTest(tail=data[-8:]):
                set_mtime(self.path("d"), OLD)
                with tempfile.TemporaryFile(dir=self.root) as f:
                    f.write(data)
                    f.seek(0)
                    p = start([self.d, "/P"], f)
                    out, err = p.communicate(timeout=300)
                    self.assertEqual(f.read(), rest)
                if echoed is None:
                    self.assertEqual((p.returncode, out), (0, b""))
                    self.assertEqual(mtime(self.path("d")), given_local(2008, 11, 12, 0, 0, 0))
                else:
                    self.assertTrue(out == report(echoed), "report of %d bytes" % len(out))
                    self.assertEqual((p.returncode, mtime(self.path("d"))), (2, OLD))

    @unittest.skipIf(WINDOWS, "the child's peak memory from wait4")
    def test_endless_input_stops_at_16_mib_in_bounded_memory(self):
        """velmaron d /P < /dev/zero, and yes | tr -d '\\n' | velmaron d /P."""
        # The pipe first: this process's own peak (from the 64 MiB report of
        # NULs) must not be there yet when a child is started, whose peak
        # would count it.
        for name in ["endless pipe", "/dev/zero"]:
            with self.subTest(input=name):
                set_mtime(self.path("d"), OLD)
                if name == "/dev/zero":
                    stdin, byte, feeder = open("/dev/zero", "rb"), b"\0", None
                else:
                    feeder = EndlessFeeder(b"y")
                    stdin, byte = feeder.read_end, b"y"
                try:
                    code, out, peak_kib = self.run_watched(stdin)
                finally:
                    if feeder:
                        feeder.stop()
                    else:
                        stdin.close()
                self.assertTrue(self.is_report_of(out, byte), "report of %d bytes" % len(out))
                self.assertEqual((code, mtime(self.path("d"))), (2, OLD))
                # The kept text and its copies, with room for a sanitizer's
                # own; a read without a bound grows by hundreds of MB a second.
                self.assertLess(peak_kib, 256 * 1024)

    @staticmethod
    def is_report_of(out, byte):
        """Whether out reports LIMIT copies of byte: a NUL is echoed as \\x00,
        counted in place rather than in a 64 MiB copy of what is expected."""
        if byte != b"\0":
            return out == report(byte * LIMIT)
        head, tail = b"Invalid timestamp: $'", b"'." + EOL * 2 + usage(GERMAN_HINT)
        return (out.startswith(head) and out.endswith(tail) and len(out) == len(head) + 4 * LIMIT + len(tail)
                and out.count(b"\\x00") == LIMIT)

    def run_watched(self, stdin):
        """Runs d /P, killing it should it outgrow 1 GiB (so that a fault
        cannot take the machine's memory); returns its exit status, output and peak KiB."""
        env = dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8")
        with tempfile.TemporaryFile() as out:
            p = subprocess.Popen(RUNNER + [BIN, self.d, "/P"], stdin=stdin, stdout=out, env=env)
            deadline = time.monotonic() + 120
            while True:
                pid, status, usage_ = os.wait4(p.pid, os.WNOHANG)
                if pid:
                    p.returncode = os.waitstatus_to_exitcode(status)
                    break
                if resident_kib(p.pid) > (1 << 20) or time.monotonic() > deadline:
                    p.kill()
                    os.wait4(p.pid, 0)
                    p.returncode = -9
                    self.fail("killed: more than 1 GiB or two minutes")
                time.sleep(0.01)
            out.seek(0)
            return p.returncode, out.read(), usage_.ru_maxrss


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class EndlessFeeder:
    """A pipe that is written to until the reader goes away."""

    def __init__(self, byte):
        self.read_end, self.write_end = os.pipe()
        self.stopping = False
        self.thread = threading.Thread(target=self.feed, args=(byte * (1 << 16),), daemon=True)
        self.thread.start()

    def feed(self, block):
        try:
            while not self.stopping:
                os.write(self.write_end, block)
        except OSError:
            pass

    def stop(self):
        self.stopping = True
        os.close(self.read_end)  # a write blocked on a full pipe now fails
        self.thread.join(timeout=60)
        os.close(self.write_end)


if __name__ == "__main__":
    unittest.main()
