"""End-to-end properties over the time-zone database's changes of offset:
entry times, the clock (/T under faketime) and typed times on both sides of
each change, and /L against the run on random trees in zones whose changes
are one hour (Berlin), thirty minutes (Lord Howe) and two hours (Troll)."""
import os
import random
import re
import shutil
import time
import unittest
from functools import lru_cache
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

from harness import EOL, WINDOWS, TreeCase, mtime, run

OLD = 978307200  # 2001-01-01 00:00 UTC
ZONES = ["Europe/Berlin", "America/New_York", "America/Sao_Paulo", "Australia/Sydney",
         "Australia/Lord_Howe", "Pacific/Chatham", "Antarctica/Troll"]
SEED = int(os.environ.get("VELMARON_SEED", "15"))


def offset_at(zone, instant):
    return int(datetime.fromtimestamp(instant, ZoneInfo(zone)).utcoffset().total_seconds())


@lru_cache(maxsize=None)
def transitions(zone, first_year=1980, last_year=2037):
    """(instant, offset before, offset after) of every change of offset, found
    day by day and then to the second by halving."""
    found = []
    start = int(datetime(first_year, 1, 2, tzinfo=timezone.utc).timestamp())
    end = int(datetime(last_year, 12, 30, tzinfo=timezone.utc).timestamp())
    day = 86400
    for t in range(start, end, day):
        before, after = offset_at(zone, t), offset_at(zone, t + day)
        if before == after:
            continue
        low, high = t, t + day
        while high - low > 1:
            mid = (low + high) // 2
            low, high = (mid, high) if offset_at(zone, mid) == before else (low, mid)
        found.append((high, before, after))
    return found


def sample(zone, count, rng):
    changes = transitions(zone)
    return rng.sample(changes, min(count, len(changes)))


def reading(instant, offset):
    """A local reading as the ISO form every locale reads."""
    return datetime.fromtimestamp(instant + offset, timezone.utc).strftime("%Y-%m-%d %H:%M:%S")


def run_in(zone, args, stdin=b"", clock=None):
    # The harness runs in Berlin; the zone is set just before the program.
    # faketime's relative form: the clock starts at `clock` and runs on from there.
    wrapper = [] if clock is None else ["faketime", "-f", "%+ds" % (clock - int(time.time()))]
    return run(args, stdin=stdin, shell_prefix="export TZ=" + zone + ";", wrapper=wrapper)


def even(instant):
    return instant - instant % 2


@unittest.skipIf(WINDOWS, "Windows converts with the offset in force now")
class AcrossEveryKindOfChange(TreeCase):
    """For a change from offset o1 to o2 at instant T: when the clocks go back
    by d, the instants T - d/2 and T + d/2 show the same reading; when they go
    forward by d, the readings from T + o1 to T + o1 + d never occur."""

    def setUp(self):
        super().setUp()
        self.rng = random.Random(SEED)
        self.cases = [(zone, change) for zone in ZONES for change in sample(zone, 4, self.rng)]

    def test_a_directory_gets_its_oldest_or_newest_entrys_instant(self):
        for zone, (at, before, after) in self.cases:
            half = abs(after - before) // 2
            first, second = at - half + 1, at + half + 1  # odd seconds: the setting rounds them down
            with self.subTest(zone=zone, change=at):
                self.make(["d/a", "d/b"], {"d/a": second, "d/b": first, "d/": OLD})
                for options, expected in (([], first), (["/N"], second)):
                    r = run_in(zone, [self.path("d")] + options)
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    self.assertEqual(mtime(self.path("d")), even(expected), options)

    @unittest.skipUnless(shutil.which("faketime"), "faketime is not installed (scripts/ci/10-deps.sh)")
    @unittest.skipIf("ASAN_OPTIONS" in os.environ, "faketime hangs a sanitizer build at start")
    def test_a_typed_or_piped_time_is_one_instant_whatever_the_clock_reads(self):
        self.make(["d/"], {"d/": OLD})
        for zone, (at, before, after) in self.cases:
            half = abs(after - before) // 2
            if after < before:
                # The repeated reading: always the earlier of its two instants.
                typed, expected = reading(at - half, before), at - half
            else:
                # A reading in the gap: moved forward by the gap.
                typed, expected = reading(at + half, before), at + half
            for clock in (at - half, at + half, at + half + 2):
                with self.subTest(zone=zone, typed=typed, clock=clock):
                    r = run_in(zone, [self.path("d"), typed], clock=clock)
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    self.assertEqual(mtime(self.path("d")), expected)
                    r = run_in(zone, [self.path("d"), "/P"], stdin=typed.encode() + b"\n", clock=clock)
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    self.assertEqual(mtime(self.path("d")), expected)

    @unittest.skipUnless(shutil.which("faketime"), "faketime is not installed (scripts/ci/10-deps.sh)")
    @unittest.skipIf("ASAN_OPTIONS" in os.environ, "faketime hangs a sanitizer build at start")
    def test_the_current_time_is_the_clocks_instant_on_both_sides(self):
        self.make(["d/"], {"d/": OLD})
        for zone, (at, before, after) in self.cases:
            half = abs(after - before) // 2
            for clock in (at - half, at + half, at):
                with self.subTest(zone=zone, clock=clock):
                    r = run_in(zone, [self.path("d"), "/T"], clock=clock)
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    # The clock runs on while the program starts: seconds, never the change.
                    self.assertTrue(clock <= mtime(self.path("d")) <= clock + 10, (clock, mtime(self.path("d"))))


LINE = re.compile(r"^(\d\d)\.(\d\d)\.(\d{4}) (\d\d):(\d\d):(\d\d)( [+-]\d{4})?(?:  was .*?)?  (=?)(.*)$")


def instant_of(match, zone):
    """The instant a listed line names; a reading without offset must occur once."""
    day, month, year, hour, minute, second = (int(match.group(i)) for i in range(1, 7))
    if match.group(7):
        sign = -1 if match.group(7)[1] == "-" else 1
        offset = sign * (int(match.group(7)[2:4]) * 3600 + int(match.group(7)[4:6]) * 60)
        return int(datetime(year, month, day, hour, minute, second, tzinfo=timezone(timedelta(seconds=offset)))
                   .timestamp()), True
    local = datetime(year, month, day, hour, minute, second, tzinfo=ZoneInfo(zone))
    instants = {int(local.replace(fold=f).timestamp()) for f in (0, 1)}
    # Two instants: a repeated reading listed without its offset, which tells nothing.
    return (instants.pop() if len(instants) == 1 else None), False


@unittest.skipIf(WINDOWS, "Windows converts with the offset in force now")
class PreviewThenRun(TreeCase):
    """/L on a random tree, then the run: every listed line is the instant the
    run sets, "=" exactly where the directory held it already, and a second
    listing finds every time in place."""

    def random_tree(self, rng, near):
        layout, times = [], {"": OLD}
        dirs = [""]
        for i in range(rng.randint(3, 9)):
            parent = rng.choice(dirs)
            name = (parent + "/" if parent else "") + "d%d" % i
            dirs.append(name)
            layout.append(name + "/")
            times[name + "/"] = rng.choice([OLD, near + rng.randint(-5400, 5400)])
        # Every directory holds a file, so that each has a time to take.
        holders = dirs + [rng.choice(dirs) for _ in range(rng.randint(0, 8))]
        for i, parent in enumerate(holders):
            name = (parent + "/" if parent else "") + "f%d" % i
            layout.append(name)
            times[name] = near + rng.randint(-7200, 7200)
        return layout, times

    def test_the_run_sets_what_the_listing_named(self):
        rng = random.Random(SEED)
        for zone in ["Europe/Berlin", "Australia/Lord_Howe", "Antarctica/Troll"]:
            for change in sample(zone, 6, rng):
                at = change[0]
                tree = self.path("%s-%d" % (zone.replace("/", "-"), at))
                os.makedirs(tree)
                layout, times = self.random_tree(rng, at)
                self.make([os.path.relpath(tree, self.root) + "/" + rel for rel in layout],
                          {os.path.relpath(tree, self.root) + ("/" + rel if rel else "/"): t
                           for rel, t in times.items()})
                options = rng.choice([[], ["/N"], [reading(at + rng.randint(-5400, 5400), offset_at(zone, at - 86400))]])
                with self.subTest(zone=zone, change=at, options=options):
                    before = {d: os.stat(d).st_mtime_ns for d, _, _ in os.walk(tree)}
                    listing = run_in(zone, [tree, "/S", "/L"] + options)
                    self.assertEqual(listing.code, 0, listing.err)
                    done = run_in(zone, [tree, "/S"] + options)
                    self.assertEqual(done.code, 0, done.err)
                    lines = listing.out.decode().split(EOL.decode())[:-1]
                    self.assertEqual(len(lines), len(before))
                    texts = {}
                    for line in lines:
                        match = LINE.match(line)
                        self.assertIsNotNone(match, line)
                        instant, _ = instant_of(match, zone)
                        self.assertIsNotNone(instant, line)
                        path = match.group(9)
                        self.assertEqual(mtime(path), instant, line)
                        self.assertEqual(match.group(8) == "=", before[path] == instant * 10**9, line)
                        # Two different instants never read alike.
                        text = line[:line.index("  ")]
                        self.assertEqual(texts.setdefault(text, instant), instant, line)
                    again = run_in(zone, [tree, "/S", "/L"] + options).out.decode().split(EOL.decode())[:-1]
                    # Each now holds its time: marked, without the time it had.
                    in_place = [re.sub(r"  (was .*?  )?=?", "  =", line, count=1) for line in lines]
                    self.assertEqual(again, in_place)


if __name__ == "__main__":
    unittest.main()
