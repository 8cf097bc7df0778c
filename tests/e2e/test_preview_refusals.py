"""End-to-end: /L where the run is refused. Folders of another owner, as an
unprivileged user and as root without CAP_FOWNER; a read-only bind mount; an
immutable folder. The listing's errors, standard error and exit status are the
run's, byte for byte, and every time it lists is the time the run leaves, the
parents' included."""
import os
import re
import shutil
import subprocess
import unittest
from datetime import datetime

from harness import EOL, RUNNER, WINDOWS, TreeCase, can_run, local, mtime, run, without_old_times

NOBODY = 65534
OTHER = 4242  # an owner the user of the run is not
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
WITHOUT_FOWNER = ["setpriv", "--bounding-set=-fowner", "--inh-caps=-fowner"]
# The folder given as "$1" bound onto itself read-only, in a namespace of the run's own.
READ_ONLY_BIND = ["unshare", "-m", "--propagation", "private", "bash", "-c",
                  'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"', "ro"]
OLD = local(2001, 1, 1)
GIVEN = ["01.06.2004", "12:00"]
LINE = re.compile(rb"^(Error \d+|\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)  (=?)(.*)$")

# "mine/deep" and "theirs" are the folders refused below; each would give its
# parent another time than it keeps, oldest or newest.
LAYOUT = ["d/f", "d/mine/f", "d/mine/deep/f", "d/theirs/f", "d/theirs/inner/f", "d/zz/f"]
TIMES = {"d/f": local(2000, 5, 5), "d/mine/f": local(1999, 3, 3), "d/mine/deep/f": local(1995, 5, 5),
         "d/theirs/f": local(1997, 7, 7), "d/theirs/inner/f": local(1996, 6, 6), "d/zz/f": local(1998, 8, 8),
         "d/mine/deep/": local(2011, 1, 1), "d/theirs/inner/": OLD, "d/theirs/": local(2012, 2, 2),
         "d/mine/": OLD, "d/zz/": OLD, "d/": OLD}
OPTIONS = [[], ["/N"], GIVEN, ["/N", "--jobs", "3"]]


def seconds_of(text):
    return local(*datetime.strptime(text, "%d.%m.%Y %H:%M:%S").timetuple()[:6])


@unittest.skipIf(WINDOWS or RUNNER, "POSIX owners, capabilities and mounts, on this machine")
class PreviewOfRefusals(TreeCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("needs root to give folders to another user and to run without a capability")
        os.chmod(self.root, 0o755)  # the unprivileged user must reach the tree

    def fresh_tree(self, owner, refused):
        shutil.rmtree(self.path("d"), ignore_errors=True)
        self.make(LAYOUT, TIMES)
        for top, dirs, files in os.walk(self.path("d")):
            for name in [""] + dirs + files:
                os.chown(os.path.join(top, name), owner, owner)
        for rel in refused:
            os.chown(self.path(rel), OTHER, OTHER)
        self.make([], TIMES)  # the owners' change moved no time, but keep them exact

    def assert_listing_is_the_run(self, options, wrapper, errors):
        """/L, then the run, on the same tree; errors: {path: "Error N"} expected of both."""
        tree = self.path("d")
        listing = run([tree, "/S", "/L"] + options, wrapper=wrapper)
        done = run([tree, "/S"] + options, wrapper=wrapper)
        self.assertEqual((done.code, done.err), (listing.code, listing.err))
        lines = [LINE.match(line) for line in without_old_times(listing.out).split(EOL)[:-1]]
        self.assertTrue(all(lines), listing.out)
        listed = [(m.group(1).decode(), m.group(3).decode()) for m in lines]
        # The run writes the listing's errors, in its order, without their paths.
        self.assertEqual(done.out, b"".join(head.encode() + EOL for head, _ in listed if head.startswith("Error")))
        self.assertEqual({path: head for head, path in listed if head.startswith("Error")},
                         {self.path(rel): head for rel, head in errors.items()})
        self.assertEqual(listing.code, 1)
        for head, path in listed:
            if not head.startswith("Error"):
                self.assertEqual(mtime(path), seconds_of(head), path)
        self.assertEqual(sorted(path for _, path in listed),
                         sorted(d for d, _, _ in os.walk(tree)))

    def test_folders_of_another_owner(self):
        users = [("nobody", AS_NOBODY, NOBODY), ("root without CAP_FOWNER", WITHOUT_FOWNER, 0)]
        refused = ["d/mine/deep", "d/theirs"]
        for user, wrapper, owner in users:
            if not can_run(wrapper + ["true"]):
                self.skipTest("setpriv cannot drop to %s here" % user)
            for options in OPTIONS:
                with self.subTest(user=user, options=options):
                    self.fresh_tree(owner, refused)
                    self.assert_listing_is_the_run(options, wrapper, {rel: "Error 1" for rel in refused})
                    self.assertEqual(mtime(self.path("d/theirs")), TIMES["d/theirs/"])

    def test_a_read_only_bind_mount(self):
        ro = self.path("d/mine")
        os.makedirs(ro)
        if not can_run(READ_ONLY_BIND + [ro, "true"]):
            self.skipTest("no private mount namespace here (unshare -m or mount refused)")
        for options in OPTIONS:
            with self.subTest(options=options):
                self.fresh_tree(0, [])
                self.assert_listing_is_the_run(options, READ_ONLY_BIND + [ro],
                                               {"d/mine": "Error 30", "d/mine/deep": "Error 30"})

    def test_an_immutable_folder_refuses_even_root(self):
        self.fresh_tree(0, [])
        stuck = self.path("d/theirs")
        if not can_run(["chattr", "+i", stuck]):
            self.skipTest("chattr +i is not allowed on this file system")
        self.addCleanup(subprocess.run, ["chattr", "-i", stuck])
        for options in OPTIONS:
            with self.subTest(options=options):
                self.make([], {rel: t for rel, t in TIMES.items() if rel.endswith("/") and rel != "d/theirs/"})
                self.assert_listing_is_the_run(options, [], {"d/theirs": "Error 1"})


if __name__ == "__main__":
    unittest.main()
