"""End-to-end: every run that sets times keeps a journal, and --undo gives
every directory back its time, to the nanosecond, where it is still the
directory that run set and still holds the time it was given."""
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

from harness import BIN, RUNNER, WINDOWS, TreeCase, run

# Names a journal must carry whole: blanks, line feeds, escapes, "%", bytes
# that make no UTF-8, and one that looks like a record of its own.
HOSTILE = [b"plain", b"with blank", b"line\nfeed", b"%41%", b"esc\x1b]0;t\x07", b"bad\xff\xfeutf8",
           b"x\nset 1 2 0.000000000 1.000000000 forged", b"=eq", b"tab\there"]


def directory_state(top):
    """Every directory below and at top: its identity and exact last-write time."""
    state = {}
    for path, dirs, _files in os.walk(top):
        st = os.lstat(path)
        state[os.path.relpath(path, top)] = (st.st_dev, st.st_ino, st.st_mtime_ns)
    return state


@unittest.skipIf(WINDOWS, "the journal's POSIX tests; test_windows_journal tries the Windows build")
class JournalTest(TreeCase):

    def setUp(self):
        super().setUp()
        self.state = tempfile.mkdtemp(prefix="velmaron-state-", dir=self.root)
        self.top = os.path.join(os.fsencode(self.root), b"top")

    def velmaron(self, *args, **kwargs):
        return run([os.fsdecode(a) for a in args], state=self.state, **kwargs)

    def journals(self):
        folder = os.path.join(self.state, "velmaron")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def make_tree(self, width=4, depth=3):
        """A tree of hostile names, files of many dates, directory times with nanoseconds."""
        count = 0

        def fill(path, level):
            nonlocal count
            os.mkdir(path)
            for i, name in enumerate(HOSTILE[:width] if level else HOSTILE):
                with open(os.path.join(path, b"f" + name), "wb") as f:
                    f.write(b"x")
                os.utime(os.path.join(path, b"f" + name), ns=(0, (1_100_000_000 + count * 86_413 + i) * 10**9))
                count += 1
                if level < depth:
                    fill(os.path.join(path, name), level + 1)
            os.utime(path, ns=(0, 1_500_000_000_123_456_789 + count))
        fill(self.top, 0)

    def test_undo_gives_every_directory_back_its_time_and_identity(self):
        modes = [["/S"], ["/S", "/N"], ["/S", "12.11.2008", "13:44"], ["/S", "/T"]]
        for mode in modes:
            for jobs in (["--jobs", "1"], []):
                with self.subTest(mode=mode, jobs=jobs):
                    subprocess.run(["rm", "-rf", self.top, self.state])
                    os.mkdir(self.state)
                    self.make_tree(width=3, depth=2)
                    before = directory_state(self.top)
                    done = self.velmaron(self.top, *mode, *jobs)
                    self.assertEqual(done.code, 0, done.err)
                    self.assertNotEqual(directory_state(self.top), before)
                    undone = self.velmaron("--undo")
                    self.assertEqual((undone.code, undone.out, undone.err), (0, b"", b""))
                    self.assertEqual(directory_state(self.top), before)
                    self.assertEqual(len(self.journals()), 2)

    def test_undo_of_the_undo_sets_the_times_again(self):
        self.make_tree(width=2, depth=1)
        done = self.velmaron(self.top, "/S", "--jobs", "1")
        after = directory_state(self.top)
        self.assertEqual(self.velmaron("--undo").code, 0)
        self.assertEqual(self.velmaron("--undo").code, 0, done.err)
        self.assertEqual(directory_state(self.top), after)

    def test_a_killed_run_is_undone_completely(self):
        # Wide enough that the walk is still setting when the first records are there.
        os.mkdir(self.top)
        for i in range(20000):
            os.mkdir(os.path.join(self.top, b"d%d" % i))
            os.utime(os.path.join(self.top, b"d%d" % i), ns=(0, 1_000_000_000_000_000_001 + i))
        before = directory_state(self.top)
        journal = os.path.join(self.state, "killed.journal")
        process = subprocess.Popen(RUNNER + [BIN, self.top, "/S", "/T", "--jobs", "2", "--journal", journal],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not os.path.exists(journal) or os.stat(journal).st_size < 3000:
            time.sleep(0.0005)
        process.send_signal(signal.SIGKILL)
        self.assertEqual(process.wait(), -signal.SIGKILL)
        with open(journal, "rb") as f:
            text = f.read()
        self.assertNotIn(b"\nend ", text)
        self.assertNotEqual(directory_state(self.top), before)
        undone = self.velmaron("--undo", journal)
        self.assertEqual(undone.code, 0, undone.err)
        self.assertEqual(directory_state(self.top), before)

    def test_a_directory_changed_after_the_run_is_left_alone_and_named(self):
        self.make_tree(width=2, depth=1)
        self.assertEqual(self.velmaron(self.top, "/S").code, 0)
        touched = os.path.join(self.top, b"plain")
        replaced = os.path.join(self.top, b"with blank")
        os.utime(touched, ns=(0, 1_234_567_890_000_000_007))
        os.rename(replaced, os.path.join(self.top, b"moved away"))
        os.mkdir(replaced)
        os.utime(replaced, ns=(0, 1_234_567_890_000_000_009))
        undone = self.velmaron("--undo")
        self.assertEqual(undone.code, 1)
        # top too: a directory made and one renamed in it changed its time.
        self.assertEqual(len(undone.err.splitlines()), 3, undone.err)
        self.assertIn(b"/top/plain: its time was changed after that run; left alone", undone.err)
        self.assertIn(b"/top/with blank: another directory stands there now; left alone", undone.err)
        self.assertIn(b"/top: its time was changed after that run; left alone", undone.err)
        self.assertEqual(os.lstat(touched).st_mtime_ns, 1_234_567_890_000_000_007)
        self.assertEqual(os.lstat(replaced).st_mtime_ns, 1_234_567_890_000_000_009)

    def test_a_journal_that_cannot_be_written_sets_nothing(self):
        self.make_tree(width=2, depth=1)
        before = directory_state(self.top)
        blocker = os.path.join(self.root, "blocker")
        with open(blocker, "w") as f:
            f.write("a file where the state folder should be")
        existing = os.path.join(self.root, "existing.journal")
        with open(existing, "w") as f:
            f.write("kept")
        for args, state in [([], blocker), (["--journal", existing], self.state),
                            (["--journal", os.path.join(blocker, "x")], self.state)]:
            with self.subTest(args=args):
                r = run([os.fsdecode(self.top), "/S"] + args, state=state)
                self.assertEqual(r.code, 1)
                self.assertRegex(r.err, rb"^velmaron: .*: the journal .* cannot be written: .* "
                                        rb"\(--no-journal runs without one\); nothing was set\n$")
                self.assertEqual(r.out, b"")
                self.assertEqual(directory_state(self.top), before)
        with open(existing) as f:
            self.assertEqual(f.read(), "kept")
        r = run([os.fsdecode(self.top), "/S", "--no-journal"], state=blocker)
        self.assertEqual((r.code, r.err), (0, b""))

    def test_without_a_state_folder_the_run_keeps_none_and_says_so_once(self):
        self.make_tree(width=2, depth=1)
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_STATE_HOME")}
        done = subprocess.run(RUNNER + [BIN, self.top, "/S"], capture_output=True, env=env, timeout=60)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, b"velmaron: no journal is kept: neither XDG_STATE_HOME nor HOME names a "
                                      b"folder (--journal FILE keeps one)\n")
        journal = os.path.join(self.root, "named.journal")
        kept = subprocess.run(RUNNER + [BIN, self.top, "/S", "/T", "--journal", journal], capture_output=True,
                              env=env, timeout=60)
        self.assertEqual((kept.returncode, kept.stderr), (0, b""))
        self.assertTrue(os.path.getsize(journal) > 0)

    def test_a_listing_and_no_journal_write_none(self):
        self.make_tree(width=2, depth=1)
        for args in (["/L"], ["--no-journal"]):
            self.assertEqual(self.velmaron(self.top, "/S", *args).code, 0)
        self.assertEqual(self.journals(), [])

    def test_undo_previewed_with_l_changes_nothing(self):
        self.make_tree(width=2, depth=1)
        self.assertEqual(self.velmaron(self.top, "/S").code, 0)
        after = directory_state(self.top)
        preview = self.velmaron("--undo", "/L")
        self.assertEqual(preview.code, 0, preview.err)
        self.assertEqual(len(preview.out.splitlines()), len(after))
        self.assertEqual(directory_state(self.top), after)
        self.assertEqual(len(self.journals()), 1)

    def test_the_list_shows_the_runs_newest_first(self):
        os.mkdir(self.top)
        self.assertEqual(self.velmaron(self.top, "12.11.2008").code, 0)
        self.assertEqual(self.velmaron(self.top, "/S", "/T").code, 0)
        listed = self.velmaron("--journal-list")
        self.assertEqual(listed.code, 0, listed.err)
        lines = listed.out.splitlines()
        self.assertEqual(len(lines), 2)
        self.assertRegex(lines[0], rb"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ  exit 0  1  .*\.journal  velmaron .*/top /S /T$")
        self.assertRegex(lines[1], rb"  exit 0  1  .*  velmaron .*/top 12\.11\.2008$")

    def test_the_oldest_journals_go_beyond_the_bound(self):
        folder = os.path.join(self.state, "velmaron")
        os.mkdir(folder)
        for i in range(120):
            with open(os.path.join(folder, "2001%04dT000000.000000000Z-00.journal" % (i + 101)), "w") as f:
                f.write("x" * 100)
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("not a journal")
        os.mkdir(self.top)
        self.assertEqual(self.velmaron(self.top, "/T").code, 0)
        names = self.journals()
        self.assertIn("notes.txt", names)
        journals = [n for n in names if n.endswith(".journal")]
        self.assertEqual(len(journals), 100)
        self.assertEqual(journals[0], "2001%04dT000000.000000000Z-00.journal" % (120 - 99 + 101))
        self.assertTrue(journals[-1].startswith(time.strftime("%Y", time.gmtime())))


if __name__ == "__main__":
    unittest.main()
