"""End-to-end: the hour repeated when summer time ends and the hour skipped
when it begins, in Berlin and in Sydney, for the clock (/T under faketime),
entry times and typed times."""
import os
import shutil
import time
import unittest
from datetime import datetime, timezone

from harness import EOL, WINDOWS, TreeCase, arg_path, mtime, run, without_old_times

BERLIN = "Europe/Berlin"
SYDNEY = "Australia/Sydney"
OLD = 978307200  # 2001-01-01 00:00 UTC


def utc(*fields):
    return int(datetime(*fields, tzinfo=timezone.utc).timestamp())


def run_in(zone, args, wrapper=()):
    # The harness runs in Berlin; another zone is set just before the program.
    prefix = "" if zone == BERLIN else "export TZ=" + zone + ";"
    return run(args, shell_prefix=prefix or None, wrapper=wrapper)


def clock_at(instant):
    """A wrapper that starts the program's clock at `instant` (it runs on from there)."""
    offset = instant - int(time.time())
    return ["faketime", "-f", "%+ds" % offset]


@unittest.skipIf(WINDOWS, "Windows converts with the offset in force now")
class RepeatedAndSkippedHours(TreeCase):
    @unittest.skipUnless(shutil.which("faketime"), "faketime is not installed (scripts/ci/10-deps.sh)")
    # The preloaded clock and the sanitizer's start-up wait on each other for
    # ever; the plain build runs these cases.
    @unittest.skipIf("ASAN_OPTIONS" in os.environ, "faketime hangs a sanitizer build at start")
    def test_current_time_is_the_clocks_instant_in_the_repeated_hour(self):
        cases = [
            (BERLIN, utc(2026, 10, 25, 0, 30, 0)),   # 02:30 summer time
            (BERLIN, utc(2026, 10, 25, 1, 30, 0)),   # 02:30 winter time
            (SYDNEY, utc(2026, 4, 4, 15, 30, 0)),    # 02:30 summer time
            (SYDNEY, utc(2026, 4, 4, 16, 30, 0)),    # 02:30 winter time
        ]
        self.make(["d/"], {"d/": OLD})
        for zone, instant in cases:
            with self.subTest(zone=zone, instant=instant):
                r = run_in(zone, [arg_path(self.path("d")), "/T"], wrapper=clock_at(instant))
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                # The clock runs on while the program starts: a few seconds, never an hour.
                self.assertTrue(instant <= mtime(self.path("d")) <= instant + 10,
                                (instant, mtime(self.path("d"))))

    def test_a_directory_gets_its_entrys_instant_alone_and_after_a_july_sibling(self):
        for entry in [utc(2007, 10, 28, 0, 30, 0), utc(2007, 10, 28, 1, 30, 0)]:
            with self.subTest(entry=entry):
                july = utc(2007, 7, 15, 10, 0, 0)
                self.make(["t/a/f", "t/b/f"], {"t/a/f": july, "t/b/f": entry, "t/a/": OLD, "t/b/": OLD})
                r = run_in(BERLIN, [arg_path(self.path("t", "b"))])
                self.assertEqual((r.code, r.out), (0, b""))
                self.assertEqual(mtime(self.path("t", "b")), entry, "alone")
                self.make([], {"t/b/": OLD})
                r = run_in(BERLIN, [arg_path(self.path("t")), "/S"])
                self.assertEqual((r.code, r.out), (0, b""))
                self.assertEqual((mtime(self.path("t", "a")), mtime(self.path("t", "b"))), (july, entry))

    def test_typed_times_in_the_repeated_and_the_skipped_hour(self):
        # The listing names the instant the run sets: the repeated reading
        # with its offset, the gap's reading as the time it moves to.
        cases = [
            (BERLIN, "28.10.2007 02:30", utc(2007, 10, 28, 0, 30, 0), "28.10.2007 02:30:00 +0200"),
            (BERLIN, "25.03.2007 02:30", utc(2007, 3, 25, 1, 30, 0), "25.03.2007 03:30:00"),
            (SYDNEY, "05.04.2026 02:30", utc(2026, 4, 4, 15, 30, 0), "05.04.2026 02:30:00 +1100"),
            (SYDNEY, "04.10.2026 02:30", utc(2026, 10, 3, 16, 30, 0), "04.10.2026 03:30:00"),
        ]
        self.make(["d/"], {"d/": OLD})
        d = arg_path(self.path("d"))
        for zone, text, expected, listed in cases:
            with self.subTest(zone=zone, text=text):
                r = run_in(zone, [d, text, "/L"])
                self.assertEqual((r.code, without_old_times(r.out)), (0, ("%s  %s" % (listed, d)).encode() + EOL))
                r = run_in(zone, [d, text])
                self.assertEqual((r.code, r.out), (0, b""))
                self.assertEqual(mtime(self.path("d")), expected)
                r = run_in(zone, [d, text, "/L"])
                self.assertEqual((r.code, r.out), (0, ("%s  =%s" % (listed, d)).encode() + EOL))


if __name__ == "__main__":
    unittest.main()
