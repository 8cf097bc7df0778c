"""Output goes out a whole line at a time: a run stopped by a signal part-way
through a listing leaves lines that each name a directory, never half a path
that a `while read` loop would take for a real one."""
import os
import random
import signal
import subprocess
import time
import unittest

from harness import BIN, RUNNER, TZ, WINDOWS, TreeCase, arg_path, listed_path

TRIALS = 100
DIRECTORIES = 3000


class SignalDuringListing(TreeCase):
    def setUp(self):
        super().setUp()
        if WINDOWS or RUNNER:
            self.skipTest("a POSIX signal")
        # Names of every length around the 128-byte buffer, and paths of a
        # few hundred bytes, so that a line end rarely meets a buffer's end.
        self.top = self.path("t")
        for i in range(DIRECTORIES):
            os.makedirs(os.path.join(self.top, "n%d" % (i % 40), "x" * (i % 150 + 1) + "-%d" % i))

    def test_a_stopped_listing_ends_with_a_whole_line(self):
        env = dict(os.environ, TZ=TZ, LC_ALL="de_DE.UTF-8")
        rng = random.Random(20261213)
        out_path = self.path("out")
        torn = []
        for trial in range(TRIALS):
            with open(out_path, "wb") as out:
                child = subprocess.Popen([BIN, arg_path(self.top), "/S", "/L"], stdout=out,
                                         stderr=subprocess.DEVNULL, env=env)
                time.sleep(rng.uniform(0.005, 0.120))
                child.send_signal(signal.SIGINT)
                child.wait()
            with open(out_path, "rb") as f:
                data = f.read()
            if data and not data.endswith(b"\n"):
                torn.append((trial, data[-80:]))
                continue
            # Each line is "date time  path" or, for an empty folder,
            # "Error 22  path", the path one of the tree's.
            for line in data.splitlines():
                self.assertTrue(os.path.isdir(listed_path(line)), line)
        self.assertEqual(torn, [])


if __name__ == "__main__":
    unittest.main()
