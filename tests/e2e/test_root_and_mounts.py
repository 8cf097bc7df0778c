"""End-to-end: /S on the root of the file system is refused, --one-file-system
keeps to one, and no address-space limit makes the walk crash. Every run that
could reach beyond its temporary folder runs confined: the root cases in a
chroot of a temporary folder inside a private mount namespace, so that even a
program that ignored the root would only walk that folder."""
import os
import re
import shutil
import subprocess
import unittest

from harness import (BIN, EOL, RUNNER, WINDOWS, TreeCase, can_run, listed_path, local, make_chain, mtime, run,
                     set_mtime)

OLD = local(2001, 1, 1)
# An instant, so that it means the same inside a chroot without time zones.
GIVEN_ISO = "2004-06-01T12:00:00Z"
GIVEN_SECONDS = 1086091200
PRIVATE = ["unshare", "-m", "--propagation", "private"]
REFUSED = b": refusing to walk the root of the file system with /S (--no-preserve-root overrides this)\n"


def shared_libraries(binary):
    """The files the dynamic loader maps for the binary, by their paths."""
    listing = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    return sorted(set(re.findall(r"(/\S+) \(0x", listing)))


def make_jail(case):
    """case.jail: a folder to chroot into, holding the program as /velmaron,
    the libraries it loads and an empty /proc; the case is skipped where no
    jail can be had."""
    if os.geteuid() != 0 or RUNNER:
        case.skipTest("needs root for chroot and a private mount namespace")
    if not can_run(PRIVATE + ["true"]):
        case.skipTest("no private mount namespace here")
    case.jail = case.path("jail")
    os.makedirs(os.path.join(case.jail, "proc"))
    shutil.copy2(BIN, os.path.join(case.jail, "velmaron"))
    for lib in shared_libraries(BIN):
        inside = os.path.join(case.jail, lib.lstrip("/"))
        os.makedirs(os.path.dirname(inside), exist_ok=True)
        shutil.copy2(lib, inside)


@unittest.skipIf(WINDOWS, "a POSIX root; Windows drives have roots of their own")
class TheRoot(TreeCase):
    def setUp(self):
        super().setUp()
        make_jail(self)
        os.makedirs(os.path.join(self.jail, "a", "b"))
        with open(os.path.join(self.jail, "a", "b", "f"), "wb") as f:
            f.write(b"x")
        os.symlink("/", os.path.join(self.jail, "up"))
        os.symlink("..", os.path.join(self.jail, "a", "parent"))

    def run_jailed(self, args, stdin_line=b""):
        """The program as /velmaron in the jail, with a read-only /proc of its
        own (the sanitizers read it), which a broken check could not change."""
        script = 'mount -t proc -o ro proc "$1/proc" && j="$1" && shift && exec chroot "$j" /velmaron "$@"'
        return subprocess.run(PRIVATE + ["sh", "-c", script, "jail", self.jail] + args, input=stdin_line,
                              capture_output=True, timeout=120, env=dict(os.environ, TZ="UTC"))

    def reset(self):
        for rel in ["a/b", "a", ""]:
            set_mtime(os.path.join(self.jail, rel), OLD)

    def times(self):
        return [mtime(os.path.join(self.jail, rel)) for rel in ["a/b", "a", ""]]

    def test_every_spelling_of_the_root_is_refused_with_s_before_anything_is_read(self):
        for spelling in ["/", "//", "/..", "/./", "/up", "/up/", "/a/..", "/a/parent", "///."]:
            for options in [["/S", GIVEN_ISO], ["/S"], ["/S", "/L"], ["/S", "/N", "/T"], ["/S", "/P"]]:
                with self.subTest(spelling=spelling, options=options):
                    self.reset()
                    r = self.run_jailed([spelling] + options, b"2010-01-01T00:00:00Z\n")
                    self.assertEqual((r.returncode, r.stdout, r.stderr),
                                     (2, b"", b"velmaron: " + spelling.encode() + REFUSED))
                    self.assertEqual(self.times(), [OLD] * 3)

    def test_the_roots_own_time_a_directory_below_it_and_the_override_are_allowed(self):
        cases = [
            # (arguments, status, times of a/b, a and the root afterwards)
            (["/", GIVEN_ISO], 0, [OLD, OLD, GIVEN_SECONDS]),
            (["/a", "/S", GIVEN_ISO], 0, [GIVEN_SECONDS, GIVEN_SECONDS, OLD]),
            (["/", "/S", "--no-preserve-root", "--one-file-system", GIVEN_ISO], 0, [GIVEN_SECONDS] * 3),
        ]
        for args, code, times in cases:
            with self.subTest(args=args):
                self.reset()
                r = self.run_jailed(args)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (code, b"", b""))
                self.assertEqual(self.times(), times)


@unittest.skipIf(WINDOWS, "POSIX mounts")
class OneFileSystem(TreeCase):
    """A tmpfs mounted on d/m in a private namespace: its root was made in 2015
    and holds inner/ (2016) with a file from 1990."""

    def test_another_file_system_is_neither_entered_set_nor_counted(self):
        if os.geteuid() != 0 or RUNNER:
            self.skipTest("needs root to mount")
        self.make(["d/f", "d/a/f", "d/m/"], {"d/f": local(2003, 3, 3), "d/a/f": local(2005, 5, 5)})
        d = self.path("d")
        if not can_run(PRIVATE + ["mount", "-t", "tmpfs", "none", self.path("d", "m")]):
            self.skipTest("no private mount namespace here")
        script = ('mount -t tmpfs none "$1/m" && mkdir "$1/m/inner" && touch -d @%d "$1/m/inner/f" &&'
                  ' touch -d @%d "$1/m/inner" && touch -d @%d "$1/m" && d="$1" && shift && "$@";'
                  ' rc=$?; stat -c %%Y "$d/m/inner" "$d/m" > "$d/../seen"; exit $rc'
                  % (local(1990, 1, 1), local(2016, 1, 1), local(2015, 1, 1)))
        given = local(2004, 6, 1, 12)
        mounted_as_made = [local(2016, 1, 1), local(2015, 1, 1)]
        cases = [
            # (options, d/m/inner and d/m as seen inside, d/a, d, listed paths)
            (["/S", "--one-file-system"], mounted_as_made, local(2005, 5, 5), local(2003, 3, 3), None),
            (["/S"], [local(1990, 1, 1)] * 2, local(2005, 5, 5), local(1990, 1, 1), None),
            (["/S", "--one-file-system", "01.06.2004", "12:00"], mounted_as_made, given, given, None),
            (["/S", "--one-file-system", "/L"], mounted_as_made, OLD, OLD, [d + "/a", d]),
            (["/S", "/L"], mounted_as_made, OLD, OLD, [d + "/a", d + "/m/inner", d + "/m", d]),
        ]
        for options, inside, a_time, d_time, listed in cases:
            with self.subTest(options=options):
                for rel in ["d/a", "d"]:
                    set_mtime(self.path(rel), OLD)
                r = run([d] + options, wrapper=PRIVATE + ["sh", "-c", script, "fs", d])
                self.assertEqual((r.code, r.err), (0, b""))
                with open(self.path("seen")) as f:
                    self.assertEqual([int(x) for x in f.read().split()], inside)
                self.assertEqual((mtime(self.path("d/a")), mtime(d)), (a_time, d_time))
                if listed is None:
                    self.assertEqual(r.out, b"")
                else:
                    # In the order of the directories' listing, each after what it holds.
                    self.assertEqual(sorted(listed_path(line).decode() for line in r.out.split(EOL)[:-1]),
                                     sorted(listed))


@unittest.skipIf(WINDOWS, "ulimit")
class TooLittleAddressSpace(TreeCase):
    def test_no_limit_on_the_address_space_makes_the_walk_crash(self):
        if "ASAN_OPTIONS" in os.environ:
            self.skipTest("the sanitizers reserve more address space than any limit here allows")
        levels = 1500
        top = self.path("c")
        make_chain(self, top, levels)
        deepest = os.path.join(top, *(["d"] * levels))
        no_stack = re.compile(rb"\Avelmaron: " + re.escape(top.encode()) + rb": no stack for the walk: [^\n]+\n\Z")
        outcomes = set()
        # From what the README's stack example leaves down to what barely starts.
        for limit in range(72000, 4000, -4000):
            with self.subTest(limit=limit):
                set_mtime(deepest, OLD)
                r = run([top, "/S", "2010-06-15T12:00:00"], shell_prefix=f"ulimit -s 256; ulimit -v {limit};")
                self.assertGreaterEqual(r.code, 0, f"killed by signal {-r.code}")
                if r.code == 0:
                    self.assertEqual((r.out, r.err, mtime(deepest)), (b"", b"", local(2010, 6, 15, 12)))
                    outcomes.add("walked")
                elif no_stack.match(r.err):
                    self.assertEqual((r.code, r.out, mtime(deepest)), (1, b"", OLD))
                    outcomes.add("no stack")
        # The halving is seen at work: a limit too small for the largest stack
        # still walks, and one too small for any is reported.
        self.assertEqual(outcomes, {"walked", "no stack"})


if __name__ == "__main__":
    unittest.main()
