"""End-to-end: each locale's own way of writing a moment (date '+%x %X'), the
markers people type, and what may follow a time. POSIX only: the Windows
build reads the regional settings' numeric form."""
import os
import subprocess
import unicodedata
import unittest

from harness import BIN, EOL, READ_EVERYWHERE, TZ, WINDOWS, TreeCase, arg_path, local, mtime, run, set_mtime, usage

OLD = local(2020, 1, 1, 0, 0, 0)
# Different months and weekdays, both halves of the day, the turn of the year.
INSTANTS = [local(2008, 11, 12, 13, 44, 56), local(2033, 1, 2, 3, 4, 6), local(1999, 12, 31, 23, 59, 58),
            local(2021, 6, 7, 0, 30, 8)]


def date_text(seconds, fmt, locale):
    """What date writes of the instant in the locale: in the format, or its own with None."""
    env = dict(os.environ, TZ=TZ, LC_ALL=locale)
    return subprocess.run(["date", "-d", "@%d" % seconds] + ([fmt] if fmt else []), capture_output=True, env=env,
                          check=True).stdout.rstrip(b"\n")


@unittest.skipIf(WINDOWS, "the locale's own strftime text is a POSIX matter")
class OwnTextOfEachLocale(TreeCase):
    def test_date_x_X_piped_sets_that_moment(self):
        # Month names, weekday names, words between fields, own digits, zone
        # names and offsets: each as date itself writes it.
        locales = ["ja_JP.UTF-8", "ko_KR.UTF-8", "nb_NO.UTF-8", "ar_EG.UTF-8", "fa_IR", "my_MM", "zh_HK.UTF-8",
                   "fo_FO.UTF-8", "en_HK.UTF-8", "eu_ES.UTF-8", "lzh_TW", "ja_JP.eucjp", "is_IS"]
        self.make(["d/"], {"d/": OLD})
        for locale in locales:
            # nb_NO writes no seconds: its own text means the minute.
            minute_only = locale.startswith("nb_")
            for seconds in INSTANTS:
                text = date_text(seconds, "+%x %X", locale)
                with self.subTest(locale=locale, text=text):
                    set_mtime(self.path("d"), OLD)
                    r = run([arg_path(self.path("d")), "/P"], stdin=text + b"\n", locale=locale)
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    expected = seconds - seconds % 60 if minute_only else seconds - seconds % 2
                    self.assertEqual(mtime(self.path("d")), expected)

    def test_what_date_writes_in_the_repeated_hour_names_its_pass(self):
        # 02:30:08 in Berlin on 25 October 2026, once in summer time and an
        # hour later in winter time: a form that names the zone sets that very
        # instant, one that does not the earlier pass, as any typed time.
        first, second = local(2026, 10, 25, 2, 30, 8), local(2026, 10, 25, 2, 30, 8) + 3600
        self.make(["d/"], {"d/": OLD})
        for locale in ["de_DE.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8", "nb_NO.UTF-8", "ar_EG.UTF-8", "C"]:
            for fmt in ["+%c", "+%x %X %Z", "+%x %X", None]:
                for seconds in (first, second):
                    text = date_text(seconds, fmt, locale)
                    # A form without seconds (nb_NO's "kl. 01.30") means the minute.
                    minute_only = text == date_text(seconds + 1, fmt, locale)
                    names = any(word in text for word in (b"CET", b"CEST", b"+0100", b"+0200"))
                    with self.subTest(locale=locale, text=text):
                        set_mtime(self.path("d"), OLD)
                        r = run([arg_path(self.path("d")), "/P"], stdin=text + b"\n", locale=locale)
                        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                        expected = seconds if names else first
                        expected -= expected % 60 if minute_only else expected % 2
                        self.assertEqual(mtime(self.path("d")), expected)

    def test_markers_are_read_in_the_character_set_of_lc_time(self):
        self.make(["d/"], {"d/": OLD})
        env = {"LC_TIME": "el_GR.UTF-8", "TZ": TZ, "PATH": os.environ.get("PATH", ""),
               "XDG_STATE_HOME": os.environ["XDG_STATE_HOME"]}
        completed = subprocess.run([BIN, arg_path(self.path("d")), "04/03/2007 01:44:56 Μμ"], env=env,
                                   capture_output=True)
        self.assertEqual((completed.returncode, completed.stdout, completed.stderr), (0, b"", b""))
        self.assertEqual(mtime(self.path("d")), local(2007, 3, 4, 13, 44, 56))


@unittest.skipIf(WINDOWS, "what date writes is a POSIX matter")
class ProgramsTextInEveryLocale(TreeCase):
    def test_what_date_writes_in_the_c_locale_and_rfc_5322_is_read_in_every_locale(self):
        # An afternoon, and the later pass of the hour repeated on 25 October
        # 2026 in Berlin: a form that names its zone or offset is that very
        # instant, one that does not (%c) the earlier pass, as any local time.
        afternoon, first = local(2026, 6, 3, 15, 44, 57), local(2026, 10, 25, 2, 30, 9)
        self.make(["d/"], {"d/": OLD})
        for seconds in (afternoon, first + 3600):
            for fmt, names_zone in [(None, True), ("+%c", False), ("-R", True), ("+%a %b %-d %T %Y %z", True)]:
                text = date_text(seconds, fmt, "C")
                expected = seconds if names_zone or seconds == afternoon else first
                for locale in ["de_DE.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8", "ar_EG.UTF-8", "ms_MY.UTF-8", "ru_RU.KOI8-R"]:
                    with self.subTest(locale=locale, text=text):
                        set_mtime(self.path("d"), OLD)
                        r = run([arg_path(self.path("d")), "/P"], stdin=text + b"\n", locale=locale)
                        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                        self.assertEqual(mtime(self.path("d")), expected - expected % 2)

    def test_a_twelve_hour_clock_without_markers_is_refused_where_the_half_is_unknown(self):
        # What the locale writes at 15:44 and at 03:44 alike cannot say which
        # is meant: refused with that reason. Every other form is read.
        afternoon = local(2026, 6, 3, 15, 44, 57)
        self.make(["d/"], {"d/": OLD})
        refused = 0
        for locale in ["hy_AM.UTF-8", "ms_MY.UTF-8", "id_ID.UTF-8", "sm_WS.UTF-8", "hy_AM.ARMSCII-8"]:
            for fmt in [None, "+%c", "+%x %X", "+%x %X %Z"]:
                text = date_text(afternoon, fmt, locale)
                either = text == date_text(afternoon - 12 * 3600, fmt, locale)
                refused += either
                with self.subTest(locale=locale, text=text):
                    set_mtime(self.path("d"), OLD)
                    r = run([arg_path(self.path("d")), "/P"], stdin=text + b"\n", locale=locale)
                    if either:
                        self.assertEqual(r.code, 2)
                        self.assertTrue(r.err.endswith(b"': twelve-hour time without AM or PM"
                                                       + READ_EVERYWHERE.encode() + EOL), r.err)
                        self.assertEqual(mtime(self.path("d")), OLD)
                    else:
                        self.assertEqual((r.code, r.err), (0, b""))
                        self.assertEqual(mtime(self.path("d")), afternoon - afternoon % 2)
        # hy_AM (both character sets) and ms_MY in every form, id_ID's date and %c, sm_WS's %x %X.
        self.assertEqual(refused, 8 + 4 + 2 + 2)

    def test_a_refusal_says_why(self):
        self.make(["d/"], {"d/": OLD})
        for locale, text, reason in [
                ("de_DE.UTF-8", "Jun  3 15:44:57", "no year"),
                ("de_DE.UTF-8", "Wed Jun  3 15:44:57 CET 2026", "CET is not the local zone's name on that date"),
                ("de_DE.UTF-8", "32.01.2026", "does not match DD.MM.YYYY HH:NN:SS"),
                ("C", "32.01.2026", "does not match MM/DD/33 HH:NN:SS")]:
            with self.subTest(locale=locale, text=text):
                r = run([arg_path(self.path("d")), "/P"], stdin=text.encode() + b"\n", locale=locale)
                self.assertEqual(r.code, 2)
                self.assertEqual(r.err, b"velmaron: invalid timestamp: '" + text.encode() + b"': " + reason.encode()
                                 + READ_EVERYWHERE.encode() + EOL)
                self.assertEqual(mtime(self.path("d")), OLD)


class WhatFollowsTheTime(TreeCase):
    def test_markers_in_common_spellings_and_unknown_words(self):
        self.make(["d/"], {"d/": OLD})
        d = arg_path(self.path("d"))
        read = [("en_US.UTF-8", "11/12/2008 02:05:06 p.m.", local(2008, 11, 12, 14, 5, 6)),
                ("en_US.UTF-8", "11/12/2008 12:30:08 a.m.", local(2008, 11, 12, 0, 30, 8)),
                ("en_US.UTF-8", "11/12/2008 02:05:06 P. M.", local(2008, 11, 12, 14, 5, 6)),
                ("de_DE.UTF-8", "12.11.2008 13:44:56:12", local(2008, 11, 12, 13, 44, 56))]
        if not WINDOWS:
            # The locales' own markers, spelled otherwise or typed decomposed
            # (as macOS file names hold them).
            afternoon = local(2008, 11, 12, 13, 44, 56)
            read += [("el_GR.UTF-8", "12/11/2008 01:44:56 μ.μ.", afternoon),
                     ("es_CR.UTF-8", "12/11/2008 01:44:56 p. m.", afternoon),
                     ("ca_ES.UTF-8", "12/11/08 01:44:56 p.m.", afternoon),
                     ("ko_KR.UTF-8", "2008/11/12 01:44:56 " + unicodedata.normalize("NFD", "오후"), afternoon),
                     ("tr_TR.UTF-8", "12-11-2008 01:44:56 " + unicodedata.normalize("NFD", "ÖS"), afternoon),
                     ("crh_UA", "12.11.2008 01:44:56 " + unicodedata.normalize("NFD", "üs"), afternoon),
                     ("tt_RU@iqtelif", "12.11.2008 01:44:56 " + unicodedata.normalize("NFD", "ÖS"), afternoon)]
        for locale, text, expected in read:
            with self.subTest(locale=locale, text=text):
                set_mtime(self.path("d"), OLD)
                r = run([d, text], locale=locale)
                self.assertEqual((r.code, r.out), (0, b""))
                self.assertEqual(mtime(self.path("d")), expected)
        # A word that could change the hour is never dropped: the usual report.
        for text in ["12.11.2008 01:44 nachmittags", "12.11.2008 13:44 xyz", "12.11.2008 1:44 PM PM"]:
            with self.subTest(text=text):
                set_mtime(self.path("d"), OLD)
                r = run([d, text])
                expected = b"Invalid timestamp: '" + text.encode() + b"'." + EOL * 2 + usage("DD.MM.YYYY HH:NN:SS")
                self.assertEqual((r.code, r.out), (2, expected))
                self.assertEqual(mtime(self.path("d")), OLD)
