"""Every name the file system holds below the named folder is walked and set
like any other: names ending in a dot or a blank, which the reading of a typed
path cuts off, and reserved device names ("CON", "aux.txt"), which it turns
into devices. Only the named folder itself is read as typed. Run with
VELMARON_TARGET=win32 (under Wine from Linux: VELMARON_RUNNER=wine64)."""
import os
import re
import unittest

from harness import WINDOWS, TreeCase, arg_path, local, mtime, run, without_old_times
from test_windows import windows_local

OLD = local(2020, 1, 1)
# Each such name beside a sibling the typed reading could take it for: the
# name it would be cut to, or, for a device name, the same name in another
# case, which a case-blind lookup could match.
SIBLINGS = {"x ": "x", "dot.": "dot", "CON": "con", "NUL": "nul", "COM1": "com1", "aux.txt": "AUX.TXT"}
# File -> the year it was last written; each folder holds at least one, each
# year is its own, so a folder set from another's entries shows. "alone" holds
# the names without their siblings, and one of them a subtree whose folders
# are such names too.
FILES = {"with/%s/f" % name: 2001 + i for i, name in enumerate(list(SIBLINGS) + list(SIBLINGS.values()))}
FILES.update({"alone/%s/f" % name: 1985 + i for i, name in enumerate(SIBLINGS)})
FILES.update({"alone/x /NUL/dot./f": 1983, "alone/x /NUL/f": 2030})
LINE = re.compile(r"^(\d+)\.(\d+)\.(\d{4}) (\d+):(\d\d):(\d\d)  (.*)$")


def folders():
    """Every folder of the tree, "" the named one."""
    found = {""}
    for rel in FILES:
        rel = os.path.dirname(rel)
        while rel:
            found.add(rel)
            rel = os.path.dirname(rel)
    return found


def expected_time(folder, pick):
    """What /S (pick min) or /S /N (pick max) gives a folder: its files' and
    subfolders' times, the subfolders settled first."""
    prefix = folder + "/" if folder else ""
    times = [local(year, 3, 3, 12) for rel, year in FILES.items()
             if rel.startswith(prefix) and "/" not in rel[len(prefix):]]
    times += [expected_time(sub, pick) for sub in folders()
              if sub.startswith(prefix) and sub != folder and "/" not in sub[len(prefix):]]
    return pick(times)


@unittest.skipUnless(WINDOWS, "names that Windows reads differently when typed")
class EveryName(TreeCase):
    def setUp(self):
        super().setUp()
        self.make(["top/" + rel for rel in FILES], {"top/" + rel: local(year, 3, 3, 12) for rel, year in FILES.items()})
        self.top = arg_path(self.path("top"))

    def reset(self):
        for rel in folders():
            os.utime(self.path("top", rel), (OLD, OLD))

    def named(self, rel):
        """A folder as the program names it."""
        return self.top + ("\\" + rel.replace("/", "\\") if rel else "")

    def test_searched_and_set_like_any_other(self):
        for options, pick in [(["/S"], min), (["/S", "/N"], max), (["/S", "/J:4"], min)]:
            with self.subTest(options=options):
                self.reset()
                completed = run([self.top] + options)
                self.assertEqual((completed.code, completed.out, completed.err), (0, b"", b""))
                for rel in sorted(folders()):
                    self.assertEqual(mtime(self.path("top", rel)), expected_time(rel, pick), rel)

    def test_listed_with_their_own_times_and_left_alone(self):
        self.reset()
        completed = run([self.top, "/S", "/L"])
        self.assertEqual((completed.code, completed.err), (0, b""))
        listed = {}
        for line in without_old_times(completed.out).decode("ascii").split("\r\n")[:-1]:
            m = LINE.match(line)
            self.assertIsNotNone(m, line)
            day, month, year, *clock = (int(field) for field in m.groups()[:6])
            listed[m.group(7)] = windows_local(year, month, day, *clock)
        self.assertEqual(listed, {self.named(rel): expected_time(rel, min) for rel in folders()})
        for rel in folders():
            self.assertEqual(mtime(self.path("top", rel)), OLD, rel)

    def test_a_typed_name_is_read_as_windows_reads_it(self):
        # Typed, "dot." names "dot" as in cmd; in the \\?\ form it names "dot.".
        given = "01.06.2009 12:00"
        for typed, meant in [("with\\dot.", "with/dot"), ("\\\\?\\" + self.top + "\\with\\dot.", "with/dot."),
                             ("\\\\?\\" + self.top + "\\alone\\CON", "alone/CON")]:
            with self.subTest(typed=typed):
                self.reset()
                path = typed if typed.startswith("\\\\?\\") else self.top + "\\" + typed
                completed = run([path] + given.split())
                self.assertEqual((completed.code, completed.out, completed.err), (0, b"", b""))
                changed = {rel for rel in folders() if mtime(self.path("top", rel)) != OLD}
                self.assertEqual(changed, {meant})
                self.assertEqual(mtime(self.path("top", meant)), windows_local(2009, 6, 1, 12, 0, 0))


if __name__ == "__main__":
    unittest.main()
