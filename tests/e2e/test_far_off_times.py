"""A file time is judged as the file system stores it: on tmpfs a time can lie
tens of thousands of years off, and such a time is refused like any other
outside 1980 to 2107, never read as another year in range; the listing (/L)
says what the run does."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN, WINDOWS, TreeCase, arg_path, local, mtime, run, set_mtime

OLD = local(2001, 1, 1)
FILE_TIME = local(1995, 5, 5)
YEAR = 31556952
# (what, the file's time in seconds since 1970)
FAR_OFF = [
    ("year 67536, read as 2000 by a 16-bit year", 2069076223872),
    ("past year 2^31, where a year plus 1900 overflows an int", (2**31 + 100 - 1970) * YEAR),
    ("year -32000", -34000 * YEAR),
    ("before year -2^31", -(2**31 + 100) * YEAR),
]
# Out of range on every file system: the refusal the far-off times must match.
BEFORE_1980 = local(1975, 1, 1)


def on_tmpfs():
    found = subprocess.run(["stat", "-f", "-c", "%T", "/dev/shm"], capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip() == "tmpfs"


class FarOffFileTimes(TreeCase):
    def setUp(self):
        super().setUp()
        if WINDOWS or not on_tmpfs():
            self.skipTest("needs a tmpfs at /dev/shm")

    def run_on(self, file_time):
        """Runs /L then the walk on t/a/f at file_time beside t/b/g in range:
        what each wrote, with the time file_time stands for put as X, and the
        folders' times after."""
        root = tempfile.mkdtemp(prefix="velmaron-e2e-", dir="/dev/shm")
        self.addCleanup(shutil.rmtree, root, True)
        top = os.path.join(root, "t")
        for rel in ["a", "b"]:
            os.makedirs(os.path.join(top, rel))
        for rel, seconds in [("a/f", file_time), ("b/g", FILE_TIME)]:
            open(os.path.join(top, rel), "wb").close()
            set_mtime(os.path.join(top, rel), seconds)
        for rel in ["a", "b", "."]:
            set_mtime(os.path.join(top, rel), OLD)
        results = []
        for extra in [["/L"], []]:
            r = run([arg_path(top), "/S"] + extra)
            results.append((r.code, r.out.replace(root.encode(), b"R"), r.err.replace(root.encode(), b"R")))
        times = {rel: mtime(os.path.join(top, rel)) for rel in ["a", "b", "."]}
        return results, times

    def test_refused_like_a_time_before_1980(self):
        expected, expected_times = self.run_on(BEFORE_1980)
        self.assertEqual(expected_times["a"], OLD)  # refused: the folder keeps its time
        for what, seconds in FAR_OFF:
            with self.subTest(what):
                results, times = self.run_on(seconds)
                self.assertEqual(results, expected)
                self.assertEqual(times, expected_times)


if __name__ == "__main__":
    unittest.main()
