"""End-to-end: /L lists what the run would set, changes nothing, and the run
then sets exactly what was listed."""
import os
import re
import unittest
from datetime import datetime

from harness import EOL, WINDOWS, TreeCase, local, mtime, run, set_mtime

OLD = local(2020, 1, 1, 0, 0, 0)
NO_TIME = "no visible entry to take a time from; time kept"
LINE = re.compile(rb"^(Error \d+|\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)  (?:was .*?  )?(=?)(.*)$")
WAS = "  was 01.01.2020 00:00:00"

# Every folder carries a copy's date; "b" gets its time from a grandchild,
# "empty" has none to take, ".hid" is hidden and not entered.
LAYOUT = ["a/x.jpg", "b/deep/y.jpg", "b/z.jpg", "empty/", ".hid/old.jpg", "top.jpg"]
TIMES = {"a/x.jpg": local(2009, 9, 9, 9, 9, 9), "b/deep/y.jpg": local(2001, 2, 3, 4, 5, 6),
         "b/z.jpg": local(2004, 1, 1, 0, 0, 0), ".hid/old.jpg": local(1990, 1, 1, 0, 0, 0),
         "top.jpg": local(2003, 1, 1, 12, 0, 0), ".hid/": OLD, "a/": OLD, "b/deep/": OLD, "b/": OLD,
         "empty/": OLD, "": OLD}


def parse(out):
    """[(time text, unchanged, path)] in the order of the lines."""
    lines = []
    for line in out.split(EOL)[:-1]:
        m = LINE.match(line)
        assert m, line
        lines.append((m.group(1).decode(), m.group(2) == b"=", m.group(3).decode()))
    return lines


def seconds_of(text):
    return local(*datetime.strptime(text, "%d.%m.%Y %H:%M:%S").timetuple()[:6])


def entries(root):
    """Every path in the tree (reading them moves the folders' access times)."""
    return [os.path.join(d, n) for d, dirs, files in os.walk(root) for n in [""] + dirs + files]


def snapshot(paths):
    """Each entry's modification, access and change time, to the nanosecond."""
    return {p: (st.st_mtime_ns, st.st_atime_ns, st.st_ctime_ns) for p in paths for st in [os.lstat(p)]}


@unittest.skipIf(WINDOWS, "the POSIX run; the listing itself is checked on the in-memory disk")
class ListOnly(TreeCase):
    def test_the_run_sets_what_the_preview_listed(self):
        cases = [("oldest", [], b""), ("newest", ["/N"], b""), ("given", ["31.12.2007", "13:00:03"], b""),
                 ("piped", ["/P"], b"2010-07-15T10:00:01+02:00\n")]
        for name, args, stdin in cases:
            with self.subTest(name):
                tree = self.path(name)
                times = {name + "/" + rel: t for rel, t in TIMES.items()}
                self.make([name + "/" + rel for rel in LAYOUT], times)
                paths = entries(tree)
                # Access times equal to the modification times: any plain read would move them.
                self.make([], times)
                before = snapshot(paths)
                derived = not args or args == ["/N"]
                # The listing fails, and says so on standard error, where the run would fail.
                failures = [(tree + "/empty", NO_TIME)] if derived else []
                preview = run([tree, "/S", "/L"] + args, stdin=stdin)
                self.assertEqual(preview.code, 1 if derived else 0)
                self.assertStderr(preview.err, failures)
                self.assertEqual(snapshot(paths), before)

                listed = parse(preview.out)
                done = run([tree, "/S"] + args, stdin=stdin)
                self.assertEqual(done.code, preview.code)
                self.assertStderr(done.err, failures)
                self.assertEqual(sorted(p for _, _, p in listed),
                                 [tree, tree + "/a", tree + "/b", tree + "/b/deep", tree + "/empty"])
                for text, unchanged, path in listed:
                    if text.startswith("Error"):
                        self.assertEqual((text, path, derived), ("Error 22", tree + "/empty", True))
                        self.assertEqual(mtime(path), OLD)
                    else:
                        self.assertEqual(mtime(path), seconds_of(text), path)
                        # "=": the run left the time exactly as it was (the newest entry of the top is "empty").
                        kept = before[os.path.join(path, "")][0] == seconds_of(text) * 10**9
                        self.assertEqual(unchanged, kept, path)
                        self.assertEqual(kept, name == "newest" and path == tree, path)

                again = parse(run([tree, "/S", "/L"] + args, stdin=stdin).out)
                self.assertEqual(again, [(t, not t.startswith("Error"), p) for t, _, p in listed])

    def test_listing_layout(self):
        """Byte for byte, in an order where each folder follows what it holds."""
        self.make(LAYOUT, TIMES)
        r = run([self.root, "/L", "/s"])
        self.assertEqual(r.code, 1)
        self.assertStderr(r.err, [(self.root + "/empty", NO_TIME)])
        lines = r.out.split(EOL)
        # Each directory that would change shows the time it has beside its new one.
        expected = [b"", ("09.09.2009 09:09:08" + WAS + "  {0}/a".format(self.root)).encode()] + [
            line.format(self.root).encode() for line in
            ["03.02.2001 04:05:06" + WAS + "  {0}/b/deep", "03.02.2001 04:05:06" + WAS + "  {0}/b",
             "Error 22  {0}/empty", "03.02.2001 04:05:06" + WAS + "  {0}"]]
        self.assertEqual(sorted(lines), sorted(expected))
        order = [lines.index(e) for e in expected[2:] if b"Error" not in e]
        self.assertEqual(order, sorted(order))
        self.assertEqual(lines[-2], expected[-1])

    def test_a_two_digit_year_is_listed_with_its_century(self):
        # The locale's order and separators, the year in full: the run sets
        # the very year the listing shows.
        self.make(["d/"], {"d/": OLD})
        for locale, typed, shown, expected in [
                ("C", "06/03/40 12:44:56", b"06/03/2040 12:44:56", local(2040, 6, 3, 12, 44, 56)),
                ("id_ID.UTF-8", "03/06/40 12:44:56", b"03/06/2040 12:44:56", local(2040, 6, 3, 12, 44, 56)),
                ("C", "06/03/99", b"06/03/1999 00:00:00", local(1999, 6, 3))]:
            with self.subTest(locale=locale, typed=typed):
                set_mtime(self.path("d"), OLD)
                listed = run([self.path("d"), "/L", typed], locale=locale)
                self.assertEqual((listed.code, listed.out),
                                 (0, shown + b"  was 01/01/2020 00:00:00  " + self.path("d").encode() + EOL))
                self.assertEqual(run([self.path("d"), typed], locale=locale).code, 0)
                self.assertEqual(mtime(self.path("d")), expected)

if __name__ == "__main__":
    unittest.main()
