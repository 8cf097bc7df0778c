"""End-to-end: a plain file named on the command line is set through what the
program opened, never by its name alone, also where /proc is not mounted: a
file swapped into the name while it is being set is left alone."""
import os
import shutil
import subprocess
import unittest

from harness import BIN, RUNNER, WINDOWS, TreeCase, can_run, local, mtime, set_mtime

OLD = local(2001, 1, 1)
PRIVATE = ["unshare", "-m", "--propagation", "private"]
# /proc hidden by an empty file system in a mount namespace of the test's own;
# the setting is held for two seconds (strace's delay on its first utimensat,
# the one through /proc), and, when asked to, the name is swapped for another
# file meanwhile: once strace has logged the file's opening, whatever the
# load on the machine.
SCRIPT = """mount -t tmpfs none /proc || exit 99
if [ "$1" = swap ]; then
  (tries=0
   until grep -q O_PATH trace 2>/dev/null || [ $tries -ge 1500 ]; do sleep 0.01; tries=$((tries+1)); done
   mv other f) &
fi
strace -f -qq -o trace -e trace=openat,utimensat -e inject=utimensat:delay_enter=2000000:when=1 \\
  "$2" f 2005-06-07T00:00:00Z
status=$?
wait
exit $status
"""


@unittest.skipIf(WINDOWS, "/proc is a Linux matter")
class NamedFileWithoutProc(TreeCase):
    def setUp(self):
        super().setUp()
        if os.geteuid() != 0 or RUNNER:
            self.skipTest("needs root for a private mount namespace")
        if "ASAN_OPTIONS" in os.environ:
            self.skipTest("the sanitizers read /proc, which this test hides")
        if not can_run(PRIVATE + ["true"]) or shutil.which("strace") is None:
            self.skipTest("needs unshare and strace (apt-get install util-linux strace)")

    def test_the_file_opened_is_the_file_set(self):
        given = 1118102400  # 2005-06-07T00:00:00Z
        # (swap, exit status, time of what the name leads to afterwards, its content)
        cases = [("none", 0, given, b"named"),
                 ("swap", 1, OLD, b"swapped in")]
        for swap, code, time, content in cases:
            with self.subTest(swap=swap):
                folder = self.path(swap)
                os.mkdir(folder)
                for name, text in [("f", b"named"), ("other", b"swapped in")]:
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(text)
                    set_mtime(os.path.join(folder, name), OLD)
                r = subprocess.run(PRIVATE + ["sh", "-c", SCRIPT, "swap-test", swap, BIN], cwd=folder,
                                   capture_output=True, timeout=60, env=dict(os.environ, TZ="UTC"))
                with open(os.path.join(folder, "f"), "rb") as f:
                    self.assertEqual((r.returncode, mtime(os.path.join(folder, "f")), f.read()),
                                     (code, time, content), r.stderr)
                if code:
                    self.assertEqual(r.stderr, b"velmaron: f: No such file or directory\n")


if __name__ == "__main__":
    unittest.main()
