"""End-to-end: --reference gives each directory the time of its twin below
another tree; one without a twin, or whose twin is a link, keeps its time
and is reported, in the run and in the listing alike."""
import os
import re
import unittest

from harness import EOL, WINDOWS, TreeCase, local, mtime, run, set_mtime


@unittest.skipIf(WINDOWS, "links made with os.symlink")
class ReferenceTree(TreeCase):
    def setUp(self):
        super().setUp()
        self.make(["tree/a/b/f", "tree/c/", "tree/missing/deeper/", "tree/linked/", "ref/a/b/", "ref/c/",
                   "elsewhere/"],
                  {"tree/a/b/f": local(2001, 1, 1), "ref/a/b/": local(2003, 3, 3, 3, 3, 4),
                   "ref/a/": local(2004, 4, 4), "ref/c/": local(2005, 5, 5), "elsewhere/": local(2006, 6, 6),
                   "ref/": local(2007, 7, 7)})
        # A twin that is a link to a directory is never followed.
        os.symlink(self.path("elsewhere"), self.path("ref", "linked"))
        set_mtime(self.path("ref"), local(2007, 7, 7))
        self.untouched = local(2020, 1, 1)
        for rel in ["tree/missing/deeper", "tree/missing", "tree/linked"]:
            set_mtime(self.path(rel), self.untouched)

    def test_each_directory_takes_its_twins_time_or_keeps_its_own(self):
        tree, ref = self.path("tree"), self.path("ref")
        for jobs in (["--jobs", "1"], []):
            with self.subTest(jobs=jobs):
                for rel in ["tree/a/b", "tree/a", "tree/c", "tree"]:
                    set_mtime(self.path(rel), self.untouched)
                listed = run([tree, "/S", "/L", "--reference", ref] + jobs, locale="C.UTF-8")
                self.assertEqual(listed.code, 1)
                lines = listed.out.split(EOL)[:-1]
                for rel in ["missing/deeper", "missing"]:
                    self.assertIn(("Error 2  %s/%s" % (tree, rel)).encode(), lines)
                self.assertIn(("Error 20  %s/linked" % tree).encode(), lines)
                self.assertTrue(any(re.match(rb"04/04/2004 00:00:00  was .*  " + re.escape(tree.encode()) + rb"/a$",
                                             line) for line in lines), lines)
                self.assertIn(b"at its place in the twin tree; time kept", listed.err)

                done = run([tree, "/S", "--reference", ref] + jobs)
                self.assertEqual(done.code, 1)
                self.assertEqual(done.out.count(b"Error"), 3)
                self.assertEqual(mtime(self.path("tree/a/b")), local(2003, 3, 3, 3, 3, 4))
                self.assertEqual(mtime(self.path("tree/a")), local(2004, 4, 4))
                self.assertEqual(mtime(self.path("tree/c")), local(2005, 5, 5))
                self.assertEqual(mtime(tree), local(2007, 7, 7))
                for rel in ["tree/missing/deeper", "tree/missing", "tree/linked"]:
                    self.assertEqual(mtime(self.path(rel)), self.untouched, rel)
                self.assertEqual(mtime(self.path("elsewhere")), local(2006, 6, 6))

    def test_no_other_time_goes_with_it(self):
        for extra in (["/T"], ["31.12.2007", "13:00"]):
            r = run([self.path("tree"), "/S", "--reference", self.path("ref")] + extra)
            self.assertEqual(r.code, 2, extra)


if __name__ == "__main__":
    unittest.main()
