"""End-to-end: the ISO 8601 forms of standard tools, read alike in every
locale; a text with an offset names that very instant."""
import os
import subprocess
import unittest

from harness import EOL, WINDOWS, TreeCase, local, mtime, run, set_mtime

LOCALES = ["de_DE.UTF-8", "en_US.UTF-8", "sv_SE.UTF-8"]
OLD = local(2020, 1, 1, 0, 0, 0)
INSTANT = 1279180804  # 2010-07-15 08:00:04 UTC: 10:00:04 in Berlin


@unittest.skipIf(WINDOWS, "the POSIX zone rules; Windows converts with today's offset")
class IsoTimestamps(TreeCase):
    def check(self, args, stdin, expected, locale):
        set_mtime(self.path("d"), OLD)
        r = run([self.path("d")] + args, stdin=stdin, locale=locale)
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(mtime(self.path("d")), expected)

    def test_offsets_name_the_instant_in_every_locale(self):
        os.mkdir(self.path("d"))
        texts = ["2010-07-15T13:30:04+05:30",              # date -Iseconds
                 "2010-07-15 13:30:04+05:30",              # date --rfc-3339=seconds: sv_SE reads 13:30 alone
                 "2010-07-15 13:30:04 +0530",              # git log --date=iso
                 "2010-07-15 13:30:05.123456789 +0530",    # stat -c %y, the odd second rounded down
                 "2010-07-15T08:00:04Z"]
        for locale in LOCALES:
            for text in texts:
                with self.subTest(locale=locale, text=text):
                    self.check(text.split(" "), b"", INSTANT, locale)
                    self.check(["/P"], text.encode() + b"\n", INSTANT, locale)

    def test_without_offset_a_local_time(self):
        os.mkdir(self.path("d"))
        for locale in LOCALES:
            for text in ["2010-07-15T10:00:04", "2010-07-15 10:00:05.9"]:
                with self.subTest(locale=locale, text=text):
                    self.check([text], b"", INSTANT, locale)
            with self.subTest(locale=locale, text="date alone"):
                self.check(["2010-07-15"], b"", local(2010, 7, 15, 0, 0, 0), locale)

    def test_impossible_dates_are_reported(self):
        os.mkdir(self.path("d"))
        set_mtime(self.path("d"), OLD)
        for locale in LOCALES:
            for text in ["2010-02-29T10:00Z", "0000-01-01", "2010-07-15T25:00+01:00"]:
                with self.subTest(locale=locale, text=text):
                    r = run([self.path("d"), text], locale=locale)
                    self.assertTrue(r.out.startswith(b"Invalid timestamp: '" + text.encode() + b"'." + EOL * 2))
                    self.assertEqual(mtime(self.path("d")), OLD)

    def test_date_of_a_reference_file_like_touch_r(self):
        """date -r REF -Iseconds | velmaron DIR /P, with date in another zone."""
        os.mkdir(self.path("d"))
        ref = self.path("ref")
        open(ref, "wb").close()
        for seconds, expected in [(INSTANT, INSTANT), (INSTANT + 1, INSTANT)]:
            with self.subTest(seconds=seconds):
                set_mtime(ref, seconds)
                line = subprocess.run(["date", "-r", ref, "-Iseconds"], capture_output=True, check=True,
                                      env=dict(os.environ, TZ="America/New_York", LC_ALL="C")).stdout
                self.check(["/P"], line, expected, "sv_SE.UTF-8")


if __name__ == "__main__":
    unittest.main()
