"""Folder names in any script and paths of any length on Windows: the wide
calls find and set them, the command line hands them over as typed, and what
the program writes names them exactly: on a console in any script, in a file
or pipe in the console's output code page, "?" standing for each character
that code page lacks. Run with VELMARON_TARGET=win32 (under Wine from Linux:
VELMARON_RUNNER=wine64)."""
import os
import pty
import re
import select
import subprocess
import unittest
from types import SimpleNamespace

from harness import RUNNER, TZ, WINDOWS, TreeCase, arg_path, listed_path, local, mtime, run
from test_windows import program, windows_local

# Folder name -> the year of the one file it holds.
NAMES = {
    "日本語": 2005,
    "Ägypten": 2006,
    "🎉 party": 2004,         # beyond the first 65,536: a surrogate pair in UTF-16
    "Ελλάδα": 2007,
    "Москва": 2008,
    "Cafe\u0301 Zürich": 2009,  # e and a combining acute accent
}
# Past 260 characters, and past 1,000 with a name in Cyrillic on the way
# (each part stays below the 255 bytes a Linux name may have).
PAST_260 = ["x" * 90, "y" * 90, "z" * 90, "tief"]
PAST_1000 = ["ф" * 100 + str(level) for level in range(10)]
EMPTY = "空っぽ"
# Long lines of two-byte characters: the output leaves in pieces of a fixed
# size, and some piece ends inside a character.
CYRILLIC = "ф" * 100 + "/" + "ж" * 99
NO_ENTRY = "no visible entry to take a time from; time kept"
# de_DE, as the suite runs: the OEM code page a console starts with.
OEM = "cp850"


def console_run(folder, lines, console_output, locale="de_DE.UTF-8"):
    """Runs lines as a batch file through cmd with a console as standard input,
    so that the console's code page exists and chcp can change it. Standard
    output goes to the console too when console_output is set; it is then read
    as the terminal shows it, in UTF-8, with the cursor controls taken out.
    Returns the status, standard output and standard error as code, out, err."""
    script = os.path.join(folder, "velmaron-run.bat")
    with open(script, "wb") as f:
        f.write(("@echo off\r\n" + "\r\n".join(lines) + "\r\nexit /b %errorlevel%\r\n").encode())
    env = dict(os.environ, TZ=TZ, LC_ALL=locale)
    master, slave = pty.openpty()
    try:
        out = slave if console_output else subprocess.PIPE
        process = subprocess.Popen(RUNNER + ["cmd", "/c", arg_path(script)], stdin=slave, stdout=out,
                                   stderr=subprocess.PIPE, env=env)
        os.close(slave)
        slave = None
        shown = b""
        while console_output:
            ready, _, _ = select.select([master], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's other end is closed
                break
            if not chunk:
                break
            shown += chunk
        stdout, stderr = process.communicate(timeout=120)
    finally:
        if slave is not None:
            os.close(slave)
        os.close(master)
    if console_output:
        stdout = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown)
    return SimpleNamespace(code=process.returncode, out=stdout, err=stderr)


def listed_paths(out):
    """The path of each line of a listing, "=" dropped."""
    paths = []
    for line in out.split(b"\r\n")[:-1]:
        path = listed_path(line)
        paths.append(path[1:] if path.startswith(b"=") else path)
    return paths


@unittest.skipUnless(WINDOWS, "Windows names, code pages and the console")
class NamesInAnyScript(TreeCase):
    def setUp(self):
        super().setUp()
        times = {name + "/f": local(year, 3, 3) for name, year in NAMES.items()}
        self.past_260 = "/".join(PAST_260)
        self.past_1000 = "/".join(PAST_1000)
        times[self.past_260 + "/f"] = local(2003, 3, 3)
        times[self.past_1000 + "/f"] = local(2010, 3, 3)
        self.make(["d/" + rel for rel in times], {"d/" + rel: seconds for rel, seconds in times.items()})
        self.times = times
        self.d = arg_path(self.path("d"))

    def test_every_folder_is_set_and_the_parent_takes_its_time_from_all(self):
        self.assertGreater(len(arg_path(self.path("d", self.past_260))), 260)
        self.assertGreater(len(arg_path(self.path("d", self.past_1000))), 1000)
        for options, pick in [(["/S"], min), (["/S", "/N"], max)]:
            with self.subTest(options=options):
                for folder, _, _ in os.walk(self.path("d")):
                    os.utime(folder, (local(2020, 1, 1),) * 2)
                completed = run([self.d] + options)
                self.assertEqual((completed.code, completed.out, completed.err), (0, b"", b""))
                for rel, seconds in self.times.items():
                    # Each folder on the way down holds only the next one.
                    folder = os.path.dirname(rel)
                    while folder:
                        self.assertEqual(mtime(self.path("d", folder)), seconds, folder)
                        folder = os.path.dirname(folder)
                self.assertEqual(mtime(self.path("d")), pick(self.times.values()))

    def test_a_name_typed_on_the_command_line_is_found(self):
        for name in NAMES:
            with self.subTest(name=name):
                completed = run([arg_path(self.path("d", name)), "01.06.2009", "12:00"])
                self.assertEqual((completed.code, completed.out, completed.err), (0, b"", b""))
                self.assertEqual(mtime(self.path("d", name)), windows_local(2009, 6, 1, 12, 0, 0))


@unittest.skipUnless(WINDOWS, "Windows names, code pages and the console")
class WhatIsWritten(TreeCase):
    """The listing and standard error name each folder exactly, as the reader
    of the output sees it."""

    def setUp(self):
        super().setUp()
        self.make(["d/%s/f" % name for name in list(NAMES) + [CYRILLIC]] + ["d/%s/" % EMPTY])
        self.d = arg_path(self.path("d"))
        below = list(NAMES) + [EMPTY, CYRILLIC, os.path.dirname(CYRILLIC)]
        self.expected = {arg_path(self.path("d", name)) for name in below} | {self.d}

    def assertNamed(self, result, encode):
        self.assertEqual(result.code, 1)
        self.assertEqual(sorted(listed_paths(result.out)), sorted(encode(path) for path in self.expected))
        empty = encode(arg_path(self.path("d", EMPTY)))
        self.assertIn(b"Error 87  " + empty + b"\r\n", result.out)
        self.assertEqual(result.err, b"velmaron: " + empty + b": " + NO_ENTRY.encode() + b"\r\n")

    def test_redirected_output_gets_the_consoles_code_page(self):
        cases = [
            # No console at all: the OEM code page it would start with.
            ("no console", lambda: run([self.d, "/S", "/L"]), OEM),
            ("a console", lambda: console_run(self.root, [program() + " " + self.d + " /S /L"], False), OEM),
            ("chcp 65001", lambda: console_run(self.root, ["chcp 65001 >nul", program() + " " + self.d + " /S /L"],
                                               False), "utf-8"),
        ]
        for label, start, codec in cases:
            with self.subTest(label):
                result = start()
                # One "?" for every character the code page lacks, the emoji included.
                self.assertNamed(result, lambda text: text.encode(codec, errors="replace"))

    def test_a_console_shows_every_script(self):
        result = console_run(self.root, [program() + " " + self.d + " /S /L 2>&1"], True)
        self.assertEqual(result.code, 1)
        text = result.out.decode("utf-8", errors="replace")
        # Wine's terminal draws a surrogate pair as two unknown halves and
        # breaks lines at 80 columns: the short paths are looked for, in the
        # text with the terminal's breaks taken out.
        joined = text.replace("\r\r\n", "")
        for name in ["日本語", "Ägypten", "Ελλάδα", "Москва"]:
            self.assertIn("  %s\\%s" % (self.d, name), joined)
        self.assertIn("Error 87  %s\\%s\r" % (self.d, EMPTY), text)
        self.assertIn("velmaron: %s\\%s: no visible" % (self.d, EMPTY), text)

    def test_a_missing_directory_is_named_as_typed(self):
        missing = arg_path(self.path("Ωμέγα-ä"))
        completed = run([missing])
        self.assertEqual((completed.code, completed.out), (1, b""))
        self.assertTrue(completed.err.startswith(b"velmaron: " + missing.encode(OEM, errors="replace") + b": "),
                        completed.err)


@unittest.skipUnless(WINDOWS, "Windows names, code pages and the console")
class TimeMarkers(TreeCase):
    """The markers of a twelve-hour time, typed or piped in the locale's script."""

    def test_markers_in_the_locales_script(self):
        self.make(["d/"])
        afternoon, night = windows_local(2009, 6, 1, 13, 0, 0), windows_local(2009, 6, 1, 1, 0, 0)
        cases = [
            ("ja_JP.UTF-8", ["2009/06/01", "午後", "1:00:00"], b"", afternoon),
            ("ja_JP.UTF-8", ["2009/06/01", "午前", "1:00:00"], b"", night),
            ("el_GR.UTF-8", ["01/06/2009", "1:00:00", "μ.μ."], b"", afternoon),
            # Piped: in UTF-8, or in the OEM code page that cmd's echo writes.
            ("el_GR.UTF-8", ["/P"], "01/06/2009 1:00:00 μ.μ.\r\n".encode("utf-8"), afternoon),
            ("el_GR.UTF-8", ["/P"], "01/06/2009 1:00:00 μ.μ.\r\n".encode("cp737"), afternoon),
            ("ja_JP.UTF-8", ["/P"], "2009/06/01 午後 1:00:00\r\n".encode("cp932"), afternoon),
        ]
        for locale, words, stdin, expected in cases:
            with self.subTest(locale=locale, words=words, stdin=stdin):
                os.utime(self.path("d"), (local(2020, 1, 1),) * 2)
                completed = run([arg_path(self.path("d"))] + words, stdin=stdin, locale=locale)
                self.assertEqual((completed.code, completed.out, completed.err), (0, b"", b""))
                self.assertEqual(mtime(self.path("d")), expected)


@unittest.skipUnless(WINDOWS, "Windows locale data and the console")
class LocaleMarks(TreeCase):
    def test_the_arabic_hint_shows_each_mark_once_and_reads_back(self):
        # ar_SA writes a right-to-left mark and "/" between the date's fields,
        # and its date picture holds both: the hint shows the mark once per
        # separator, as the reader reads it. Read in UTF-8 (chcp 65001), since
        # the Arabic code page has no such mark.
        self.make(["d/"])
        shown = console_run(self.root, ["chcp 65001 >nul", program() + " /?"], False, locale="ar_SA.UTF-8")
        hint = re.search(rb"format is: '([^']*)'", shown.out)
        self.assertIsNotNone(hint, shown.out)
        hint = hint.group(1).decode()
        self.assertEqual(hint.count("\u200f/"), 2, hint)
        self.assertNotIn("\u200f\u200f", hint)
        fields = {"YYYY": "2008", "MM": "11", "DD": "12", "HH": "13", "NN": "44", "SS": "55"}
        text = re.sub("YYYY|MM|DD|HH|NN|SS", lambda m: fields[m.group(0)], hint)
        result = run([arg_path(self.path("d"))] + text.split(), locale="ar_SA.UTF-8")
        self.assertEqual((result.code, result.err), (0, b""), text)
        self.assertEqual(mtime(self.path("d")), windows_local(2008, 11, 12, 13, 44, 54), text)


if __name__ == "__main__":
    unittest.main()
