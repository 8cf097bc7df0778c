"""End-to-end under Wine: the Windows build keeps a journal of a run, and
--undo gives every folder back its time, to the 100 ns a file time holds."""
import os
import unittest

from harness import WINDOWS, TreeCase, arg_path, run
from test_journal import directory_state


@unittest.skipUnless(WINDOWS, "the journal of the Windows build")
class WindowsJournalTest(TreeCase):
    """A folder's time is kept and given back to the 100 ns a Windows file time holds."""

    def test_undo_gives_every_folder_back_its_time(self):
        self.make(["top/f", "top/a/f", "top/a/b/f", "top/c/f"],
                  {"top/f": 1_100_000_000, "top/a/f": 1_100_086_400, "top/a/b/f": 1_100_172_800,
                   "top/c/f": 1_100_259_200})
        for i, rel in enumerate(["top/a/b", "top/a", "top/c", "top"]):
            os.utime(self.path(rel), ns=(0, 1_500_000_000_123_456_700 + i * 1_000_000_100))
        before = directory_state(self.path("top"))
        journal = arg_path(self.path("run.journal"))
        for mode in (["/S"], ["/S", "/N"], ["/S", "12.11.2008", "13:44"]):
            with self.subTest(mode=mode):
                done = run([arg_path(self.path("top"))] + mode + ["--journal", journal])
                self.assertEqual((done.code, done.err), (0, b""))
                self.assertNotEqual(directory_state(self.path("top")), before)
                undone = run(["--undo", journal, "--no-journal"])
                self.assertEqual((undone.code, undone.out, undone.err), (0, b"", b""))
                self.assertEqual(directory_state(self.path("top")), before)
                os.remove(self.path("run.journal"))



if __name__ == "__main__":
    unittest.main()
