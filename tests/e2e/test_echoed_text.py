"""Text from outside reaches the terminal only as text: a timestamp that is
none is echoed between plain quotes when it is text, else in the $'...' form
that bash reads back as the same bytes; a name that holds a bidirectional
control or a line separator is written the same way."""
import os
import subprocess
import unittest

from harness import EOL, WINDOWS, TreeCase, arg_path, local, mtime, run, set_mtime, usage, without_old_times

GERMAN_HINT = "DD.MM.YYYY HH:NN:SS"
OLD = local(2020, 1, 1)
RLO = "\u202e".encode()

# (text, how the report echoes it)
CASES = [
    # A forged line and a screen-clearing escape sequence.
    (b"x\nError 5\x1b[2J", b"$'x\\nError 5\\x1b[2J'"),
    # U+202E would show "12.11.2008 exe.jpg" as its reverse.
    (b"12.11.2008 " + RLO + b"gpj.exe", b"$'12.11.2008 \\xe2\\x80\\xaegpj.exe'"),
    (b"31.12.2007\xe2\x80\xa8Error 5", b"$'31.12.2007\\xe2\\x80\\xa8Error 5'"),
    # Text stays as it always read, quotes and backslashes too.
    (b"it's 25:00 \\ x", b"'it's 25:00 \\ x'"),
]


def report(echo):
    return b"Invalid timestamp: " + echo + b"." + EOL * 2 + usage(GERMAN_HINT)


class EchoedTimestamp(TreeCase):
    def setUp(self):
        super().setUp()
        self.make(["d/"], {"d/": OLD})

    def test_typed_and_piped(self):
        for text, echo in CASES:
            for how in ["typed", "piped"]:
                if how == "typed" and (WINDOWS and b"\n" in text):
                    continue  # a Windows command line holds no line end
                with self.subTest(text=text, how=how):
                    if how == "typed":
                        r = run([arg_path(self.path("d")), os.fsdecode(text)])
                    else:
                        r = run([arg_path(self.path("d")), "/P"], stdin=text.replace(b"\n", b" ") + b"\n")
                        echo = echo.replace(b"\\n", b" ")
                    self.assertEqual((r.code, r.out, mtime(self.path("d"))), (2, report(echo), OLD))

    @unittest.skipIf(WINDOWS, "bash")
    def test_bash_reads_the_echo_back(self):
        for text, echo in CASES:
            if not echo.startswith(b"$'"):
                continue
            with self.subTest(text=text):
                back = subprocess.run(["bash", "-c", b"printf %s " + echo], capture_output=True, check=True).stdout
                self.assertEqual(back, text)


@unittest.skipIf(WINDOWS, "a name with a line separator")
class NamesWithFormatControls(TreeCase):
    def test_listed_escaped(self):
        names = {"photo\u202egpj.exe": b"photo\\xe2\\x80\\xaegpj.exe",
                 "a\u2066b\u2069": b"a\\xe2\\x81\\xa6b\\xe2\\x81\\xa9",
                 "line\u2028two": b"line\\xe2\\x80\\xa8two"}
        self.make([name + "/x" for name in names])
        for name in names:
            set_mtime(self.path(name, "x"), local(2009, 6, 1, 12))
        r = run([self.root, "/S", "/L"])
        for name, escaped in names.items():
            with self.subTest(name=name):
                line = b"01.06.2009 12:00:00  $'" + os.fsencode(self.root) + b"/" + escaped + b"'" + EOL
                self.assertIn(line, without_old_times(r.out))
                self.assertNotIn(name.encode(), r.out)


if __name__ == "__main__":
    unittest.main()
