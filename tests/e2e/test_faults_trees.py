"""End-to-end: trees that are awkward to walk: link loops, chains deeper than
a path can name, descriptor and stack limits far below a tree's depth, and
names that are no text."""
import errno
import os
import re
import resource
import unittest

from harness import WINDOWS, TreeCase, local, make_chain, mtime, run, set_mtime

OLD = local(2001, 1, 1)
GIVEN = ["01.06.2004", "12:00"]
GIVEN_TIME = local(2004, 6, 1, 12, 0, 0)


@unittest.skipIf(WINDOWS, "POSIX links and descriptor limits")
class AwkwardTrees(TreeCase):
    def test_link_loops_end_and_nothing_they_reach_changes(self):
        self.make(["d/a/f", "d/b/f", "outside/f"])
        os.symlink("..", self.path("d/a/up"))
        os.symlink(self.path("d"), self.path("d/b/top"))
        os.symlink("self", self.path("d/self"))
        os.symlink("ping", self.path("d/pong"))
        os.symlink("pong", self.path("d/ping"))
        os.symlink(self.path("outside"), self.path("d/a/out"))
        for options in (["/S"] + GIVEN, ["/S"], ["/S", "/N"]):
            with self.subTest(options=options):
                for rel in ["d/a/f", "d/b/f", "d/a", "d/b", "d", "outside/f", "outside"]:
                    set_mtime(self.path(rel), OLD)
                for link in ["d/a/up", "d/b/top", "d/self", "d/pong", "d/ping", "d/a/out"]:
                    set_mtime(self.path(link), local(2002, 2, 2))
                r = run([self.path("d")] + options, timeout=30)
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                self.assertEqual(mtime(self.path("outside")), OLD)
                self.assertEqual(mtime(self.path("outside/f")), OLD)
                if len(options) > 2:
                    self.assertEqual({mtime(self.path(rel)) for rel in ["d", "d/a", "d/b"]}, {GIVEN_TIME})
                else:
                    # The links' own times take part: the newest of d/a is its link's.
                    self.assertEqual(mtime(self.path("d/a")), local(2002, 2, 2) if "/N" in options else OLD)

    def test_every_mode_on_a_deep_tree_under_a_small_descriptor_limit(self):
        levels = 1500
        make_chain(self, self.path("deep"), levels)
        with open(os.path.join(self.path(*(["deep"] + ["d"] * levels)), "leaf"), "wb") as f:
            f.write(b"x")
        chain = [self.path(*(["deep"] + ["d"] * n)) for n in range(levels + 1)]
        leaf_time = local(2003, 3, 3, 3, 3, 3)
        cases = [(["/S", "/N"], local(2003, 3, 3, 3, 3, 2)), (["/S"] + GIVEN, GIVEN_TIME)]
        for options, expected in cases:
            with self.subTest(options=options):
                set_mtime(os.path.join(chain[-1], "leaf"), leaf_time)
                for d in reversed(chain):
                    set_mtime(d, OLD)
                r = run([self.path("deep")] + options, shell_prefix="ulimit -n 64;")
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                self.assertEqual({mtime(d) for d in chain}, {expected})

    def test_descriptor_limits_narrow_the_window_and_never_drop_a_level(self):
        # Every level's time comes from the one below it, so a level passed
        # over would leave every level above it with a wrong time.
        levels = 40
        make_chain(self, self.path("chain"), levels)
        chain = [self.path(*(["chain"] + ["d"] * n)) for n in range(levels + 1)]
        with open(os.path.join(chain[-1], "leaf"), "wb") as f:
            f.write(b"x")
        leaf_time = local(2003, 3, 3, 3, 3, 2)

        def limit(n):
            return lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (n, n))

        inherited = [os.open(os.devnull, os.O_RDONLY) for _ in range(50)]
        for fd in inherited:
            self.addCleanup(os.close, fd)
        cases = [("ulimit -n 21", dict(preexec_fn=limit(21))), ("ulimit -n 12", dict(preexec_fn=limit(12))),
                 ("50 inherited under 64", dict(preexec_fn=limit(64), pass_fds=inherited))]
        for name, popen in cases:
            with self.subTest(name):
                set_mtime(os.path.join(chain[-1], "leaf"), leaf_time)
                for d in reversed(chain):
                    set_mtime(d, OLD)
                r = run([chain[0], "/S", "/N"], **popen)
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                self.assertEqual({mtime(d) for d in chain}, {leaf_time})

    def test_too_few_descriptors_to_walk_at_all_is_reported(self):
        if "UBSAN_OPTIONS" in os.environ:
            # Its checks of an object's type open a pipe, and find none free.
            self.skipTest("the undefined-behaviour sanitizer needs free descriptors of its own")
        make_chain(self, self.path("chain"), 5)
        r = run([self.path("chain"), "/S", "/N"],
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5)))
        self.assertEqual(r.code, 1)
        self.assertRegex(r.err, re.compile(rb"\A(velmaron: [^\n]+: " +
                                           re.escape(os.strerror(errno.EMFILE).encode()) + rb"[^\n]*\n)+\Z"))

    def test_a_deep_chain_under_a_small_stack_limit(self):
        # The walk has a stack of its own: 256 KiB would not hold 1,500 levels.
        levels = 1500
        make_chain(self, self.path("deep"), levels)
        chain = [self.path(*(["deep"] + ["d"] * n)) for n in range(levels + 1)]
        r = run([chain[0], "/S"] + GIVEN, shell_prefix="ulimit -s 256;")
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual({mtime(chain[n]) for n in (0, 1, 750, levels)}, {GIVEN_TIME})

    def test_a_chain_far_deeper_than_a_path_can_name_is_walked_to_its_end_in_little_memory(self):
        # A level that held its whole path (or a copy per open search, per
        # worker's task) cost memory by the square of the depth: some 256 MB
        # for one copy of every path of 16,000 levels; the walk holds one
        # path. Every thread count sets the whole chain and says nothing.
        levels = 16000
        top = self.path("chain")
        make_chain(self, top, levels)
        peak_file = self.path("peak")

        def times_at(depths):
            """Modification times of the levels at these depths, reached by descriptors."""
            found, fd = {}, os.open(top, os.O_RDONLY | os.O_DIRECTORY)
            try:
                for depth in range(max(depths) + 1):
                    if depth in depths:
                        found[depth] = int(os.fstat(fd).st_mtime)
                        os.utime(fd, (0, local(2001, 1, 1)))
                    if depth == max(depths):
                        break
                    child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                    os.close(fd)
                    fd = child
            finally:
                os.close(fd)
            return found

        depths = {0, 1, 2100, 9000, levels}
        times_at(depths)
        for jobs in ([], ["--jobs", "1"], ["--jobs", "4"]):
            with self.subTest(jobs=jobs):
                # GNU time (Debian package "time") reads the peak of the program
                # alone; an address-space limit keeps a runaway from the machine.
                limit = "" if "ASAN_OPTIONS" in os.environ else "ulimit -v 2000000;"
                r = run([top, "/S"] + GIVEN + jobs, shell_prefix=limit, timeout=300,
                        wrapper=["/usr/bin/time", "-f", "%M", "-o", peak_file])
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                self.assertEqual(times_at(depths), {depth: GIVEN_TIME for depth in depths})
                with open(peak_file) as f:
                    peak_kib = int(f.read().split()[-1])
                if "ASAN_OPTIONS" not in os.environ:
                    self.assertLess(peak_kib, 48 * 1024)

    def test_names_with_blanks_line_feeds_and_bytes_that_are_no_utf8(self):
        names = [b"a b", b" lead", b"trail ", b"line\nfeed", b"cr\rhere", b"\xff\xfe", b"caf\xe9", b"tab\there",
                 b"-s", b"S", b"'quote\"", b"\xe2\x80\xae"]
        root = os.path.join(os.fsencode(self.root), b"top \xff dir")
        os.mkdir(root)
        for i, name in enumerate(names):
            os.mkdir(os.path.join(root, name))
            with open(os.path.join(root, name, name + b".file"), "wb") as f:
                f.write(b"x")
            os.utime(os.path.join(root, name, name + b".file"), (OLD, local(2003, 1, 1 + i)))
            os.utime(os.path.join(root, name), (OLD, OLD))
        os.utime(root, (OLD, OLD))
        arg = os.fsdecode(root)
        r = run([arg, "/S"])
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        for i, name in enumerate(names):
            self.assertEqual(mtime(os.path.join(root, name)), local(2003, 1, 1 + i), name)
        self.assertEqual(mtime(root), local(2003, 1, 1))
        r = run([arg, "/S"] + GIVEN)
        self.assertEqual((r.code, r.out), (0, b""))
        self.assertEqual({mtime(os.path.join(root, n)) for n in names} | {mtime(root)}, {GIVEN_TIME})


if __name__ == "__main__":
    unittest.main()
