"""End-to-end: the command line a POSIX user expects. Nothing given is silently
dropped (a second directory, a mistyped /L), --help lists every option, the
records of /L feed a shell loop, and --exclude leaves litter out of the
newest time; the few that Windows keeps as they were run there too."""
import os
import re
import subprocess
import unittest
from datetime import datetime

from harness import (BIN, EOL, RUNNER, WINDOWS, TreeCase, arg_path, listed_path, local, mtime, run,
                     set_mtime)

OLD = local(2020, 1, 1, 0, 0, 0)
HERE = os.path.dirname(os.path.abspath(__file__))
MAN_PAGE = os.path.join(HERE, "..", "..", "man", "velmaron.1")
# Every option a POSIX user may give, as the help and the manual name it.
POSIX_OPTIONS = ["/S", "/T", "/C", "/N", "/P", "/L", "--format", "--null", "-0", "--exclude", "--jobs",
                 "--one-file-system", "--no-preserve-root", "--quiet", "--help", "-h", "--version", "/?"]


class NothingSilentlyDropped(TreeCase):
    def test_a_second_directory_is_refused(self):
        if WINDOWS:
            self.skipTest("Windows reads the second word as the time, as the program always did")
        self.make(["2019-11-27/", "2019-11-27/a.jpg", "2019-11-28/", "2019-11-28/b.jpg"],
                  {"2019-11-27/": OLD, "2019-11-28/": OLD})
        both = ("velmaron: '2019-11-28' is both a time and a directory; one directory is set at a time, "
                "and to mean the time, write it with hours or pipe it with /P\n").encode()
        second = self.path("2019-11-28")
        cases = [(["2019-11-27", "2019-11-28", "/S"], both),
                 ([self.path("2019-11-27"), second, "/S"],
                  b"velmaron: " + second.encode() + b": a second directory or an unknown option\n")]
        for args, err in cases:
            with self.subTest(args=args):
                r = run(args, cwd=self.root)
                self.assertEqual((r.code, r.out, r.err), (2, b"", err))
                self.assertEqual((mtime(self.path("2019-11-27")), mtime(second)), (OLD, OLD))
        # The way out the refusal names: the time with its hours.
        r = run(["2019-11-27", "2019-11-28", "00:00"], cwd=self.root)
        self.assertEqual((r.code, r.err), (0, b""))
        self.assertEqual(mtime(self.path("2019-11-27")), local(2019, 11, 28, 0, 0, 0))

    def test_a_mistyped_preview_is_refused_or_named(self):
        self.make(["ty/", "ty/sub/", "ty/sub/f"], {"ty/sub/f": local(2004, 1, 1), "ty/sub/": OLD, "ty/": OLD})
        for slip in ["/LIST", "/DRY", "/K"]:
            with self.subTest(slip=slip):
                set_mtime(self.path("ty", "sub"), OLD)
                set_mtime(self.path("ty"), OLD)
                r = run([arg_path(self.path("ty")), "/S", slip])
                if WINDOWS:
                    # Passed over as always, but no longer in silence.
                    self.assertEqual((r.code, r.out, r.err),
                                     (0, b"", b"velmaron: " + slip.encode() + b": unknown option, ignored" + EOL))
                    self.assertEqual(mtime(self.path("ty")), local(2004, 1, 1))
                else:
                    self.assertEqual((r.code, r.out, r.err),
                                     (2, b"", b"velmaron: " + slip.encode() + b": unknown option\n"))
                    self.assertEqual(mtime(self.path("ty")), OLD)
                    self.assertEqual(mtime(self.path("ty", "sub")), OLD)


@unittest.skipIf(WINDOWS, "the help of a POSIX tool is for POSIX")
class HelpAndVersion(TreeCase):
    def test_the_help_names_every_option_and_so_does_the_synopsis(self):
        r = run(["--help"])
        self.assertEqual((r.code, r.err), (0, b""))
        help_text = r.out.decode()
        with open(MAN_PAGE, encoding="utf-8") as page:
            man = page.read()
        synopsis = man[man.index(".SH SYNOPSIS"):man.index(".SH DESCRIPTION")].replace("\\-", "-")
        for option in POSIX_OPTIONS:
            with self.subTest(option=option):
                self.assertRegex(help_text, r"(?m)^ +(\S+, )?" + re.escape(option) + r"[ ,=]")
                if option not in ("/C", "-h"):  # another name of /T; the short --help
                    self.assertIn(option, synopsis)
        self.assertTrue(all(len(line) < 80 for line in help_text.splitlines()), help_text)
        self.assertIn("DD.MM.YYYY HH:NN:SS", help_text)

    def test_the_version_is_one_line_and_the_licence(self):
        with open(os.path.join(HERE, "..", "usage_head.txt"), encoding="utf-8") as head:
            version = re.search(r"Version (\S+)", head.read()).group(1)
        r = run(["--version", "/S", self.root])
        self.assertEqual((r.code, r.err), (0, b""))
        lines = r.out.decode().splitlines()
        self.assertEqual(lines[0], "velmaron " + version)
        self.assertIn("License MIT", r.out.decode())


@unittest.skipIf(WINDOWS, "the records of /L are a POSIX option")
class ListedRecords(TreeCase):
    NAMES = ["plain", "with blank", "new\nline", "=eq", "tab\there", "-dash"]

    def tree(self):
        layout = []
        times = {"t/": OLD}
        for i, name in enumerate(self.NAMES):
            layout += ["t/%s/" % name, "t/%s/f" % name]
            times["t/%s/f" % name] = local(2001 + i, 3, 4, 5, 6, 8)
            times["t/%s/" % name] = OLD
        # One that holds its time already: marked "=".
        times["t/plain/"] = times["t/plain/f"]
        self.make(layout, times)

    def test_a_shell_loop_reads_the_nul_ended_records(self):
        self.tree()
        # Each record's fields parted by parameter expansion, the path taken
        # whole, and checked to be the directory it names.
        script = r'''
"$0" t /S /L -0 --format=epoch | while IFS= read -r -d '' record; do
  time=${record%% *} rest=${record#* }
  mark=${rest%% *} rest=${rest#* }
  old=${rest%% *} path=${rest#* }
  [ "$old" -gt 0 ] || { echo "no time it has: $old" >&2; exit 1; }
  [ -d "$path" ] || { echo "no directory: $path" >&2; exit 1; }
  printf '%s %s %s\0' "$time" "$mark" "$path"
done'''
        done = subprocess.run(["bash", "-c", script, BIN], cwd=self.root, capture_output=True,
                              env=dict(os.environ, TZ="Europe/Berlin", LC_ALL="C.UTF-8"), timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        listed = {}
        for record in done.stdout.split(b"\0")[:-1]:
            seconds, mark, path = record.split(b" ", 2)
            listed[os.fsdecode(path)] = (int(seconds), mark.decode())
        expected = {"t/%s" % name: (local(2001 + i, 3, 4, 5, 6, 8), "=" if name == "plain" else "+")
                    for i, name in enumerate(self.NAMES)}
        expected["t"] = (local(2001, 3, 4, 5, 6, 8), "+")
        self.assertEqual(listed, expected)
        # The run sets what the listing showed.
        self.assertEqual(run(["t", "/S"], cwd=self.root).code, 0)
        self.assertEqual({path: mtime(self.path(path)) for path in listed},
                         {path: seconds for path, (seconds, _) in listed.items()})

    def test_iso_lines_carry_the_offset_and_escape_the_path(self):
        self.tree()
        r = run(["t", "/S", "/L", "--format=iso"], cwd=self.root, locale="C.UTF-8")
        self.assertEqual((r.code, r.err), (0, b""))
        lines = r.out.decode().splitlines()
        self.assertEqual(len(lines), len(self.NAMES) + 1)
        had = "2020-01-01T00:00:00+01:00"
        self.assertIn("2001-03-04T05:06:08+01:00 + %s t" % had, lines)
        self.assertIn("2002-03-04T05:06:08+01:00 + %s t/with blank" % had, lines)
        self.assertIn("2003-03-04T05:06:08+01:00 + %s $'t/new\\nline'" % had, lines)
        self.assertIn("2001-03-04T05:06:08+01:00 = 2001-03-04T05:06:08+01:00 t/plain", lines)
        for line in lines:
            stamp = line.split(" ")[0]
            self.assertEqual(datetime.fromisoformat(stamp).timestamp() % 2, 0, line)


class Exclusions(TreeCase):
    LAYOUT = ["p/a.jpg", "p/b.jpg", "p/Thumbs.db", "p/desktop.ini", "p/@eaDir/a.jpg.idx",
              "p/sub/c.jpg", "p/sub/Thumbs.db"]

    def times(self):
        return {"p/a.jpg": local(2003, 1, 1), "p/b.jpg": local(2005, 1, 1), "p/Thumbs.db": local(2021, 1, 1),
                "p/desktop.ini": local(2022, 1, 1), "p/@eaDir/a.jpg.idx": local(2023, 1, 1),
                "p/@eaDir/": OLD, "p/sub/c.jpg": local(2004, 1, 1), "p/sub/Thumbs.db": local(2024, 1, 1),
                "p/sub/": OLD, "p/": OLD}

    def test_litter_left_out_of_the_newest_time(self):
        litter = ["--exclude", "Thumbs.db", "--exclude=desktop.ini", "--exclude", "@eaDir"]
        cases = [([], {"p": local(2024, 1, 1), "p/sub": local(2024, 1, 1), "p/@eaDir": local(2023, 1, 1)}),
                 (litter, {"p": local(2005, 1, 1), "p/sub": local(2004, 1, 1), "p/@eaDir": OLD}),
                 (litter + ["/J:4" if WINDOWS else "--jobs=4"],
                  {"p": local(2005, 1, 1), "p/sub": local(2004, 1, 1), "p/@eaDir": OLD})]
        for options, expected in cases:
            with self.subTest(options=options):
                self.make(self.LAYOUT, self.times())
                r = run([arg_path(self.path("p")), "/S", "/N"] + options)
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                self.assertEqual({rel: mtime(self.path(rel)) for rel in expected}, expected)

    def test_a_trailing_separator_is_not_doubled(self):
        # Also where worker threads find their way down from the named path.
        self.make(self.LAYOUT + ["p/sub/deeper/d/f"], self.times())
        separator = "\\" if WINDOWS else "/"
        top = arg_path(self.path("p")).encode() + separator.encode()
        for jobs in ["/J:1" if WINDOWS else "--jobs=1", "/J:4" if WINDOWS else "--jobs=4"]:
            with self.subTest(jobs=jobs):
                r = run([top.decode(), "/S", "/L", "/N", "--exclude", "@eaDir", jobs], cwd=self.root)
                self.assertEqual((r.code, r.err), (0, b""))
                paths = [listed_path(line) for line in r.out.split(EOL)[:-1]]
                self.assertEqual(paths, [top + b"sub" + separator.encode() + b"deeper" + separator.encode() + b"d",
                                         top + b"sub" + separator.encode() + b"deeper", top + b"sub", top])


if __name__ == "__main__":
    unittest.main()
