#!/usr/bin/env python3
"""What real programs write of a moment, piped into velmaron /P in every
installed locale and a few zones, each text set on a scratch folder and read
back: per producer, how many texts were set exactly, refused, or set to a time
the text does not denote (misread).

Usage: bench/time_text_sweep.py VELMARON [--locales L,L..] [--groups K,K../N] [--zones Z,Z..] [--jobs N]
                                           [--every-instant]

The producers are date (in the locale and in C), Python, git, exiftool, stat,
ls and find. A text that names no zone in the hour that repeats when summer
time ends is read right as either pass; one that names its zone or offset
only as its own. A form without seconds means the minute. Only temporary
folders are touched.

--groups sweeps one locale (the first by name) of each group of locales that
write and read a time alike: the same LC_TIME, number separators and
character set. "0/4" takes every fourth group from the first, "1,2,3/4" the
rest, "0/1" all of them; --locales given with it are swept besides.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

# The runs' journals go to a folder of the benchmark's own, never the user's.
os.environ["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="velmaron-bench-state-")

ZONES = ["Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "America/Sao_Paulo", "Asia/Kolkata", "UTC"]
OLD = 1577836800  # 2020-01-01 UTC: the folder's time before each reading
NANOS = 987654321  # the fraction the files of stat, ls and find carry


def run(args, env, stdin=None):
    return subprocess.run(args, env=env, input=stdin, capture_output=True).stdout


def zone_env(zone, locale="C"):
    return {"PATH": os.environ["PATH"], "TZ": zone, "LC_ALL": locale}


def instants(zone, every=False):
    """An afternoon in summer and the later pass of the repeated hour where
    the zone has one; with every, also a winter morning and the earlier pass."""
    tz = ZoneInfo(zone)
    found = [int(datetime(2026, 6, 3, 15, 44, 57, tzinfo=tz).timestamp()),
             int(datetime(2027, 1, 14, 9, 5, 7, tzinfo=tz).timestamp())]
    # Stepped in UTC: a step of an aware datetime in its own zone is one of
    # the wall clock, which passes over the repeated hour.
    t = datetime(2026, 1, 1, tzinfo=timezone.utc)
    while t.year == 2026:
        after = t + timedelta(minutes=15)
        if after.astimezone(tz).utcoffset() < t.astimezone(tz).utcoffset():
            change = int(after.timestamp())
            gap = int((t.astimezone(tz).utcoffset() - after.astimezone(tz).utcoffset()).total_seconds())
            # Half-way through the hour shown twice, with an odd second.
            first = change - gap + gap // 2 + 9
            found += [first, first + gap]
            break
        t = after
    return found if every else [s for i, s in enumerate(found) if i in (0, 3)]


def passes(seconds, zone):
    """Every instant with the same local reading as seconds."""
    tz = ZoneInfo(zone)
    wall = datetime.fromtimestamp(seconds, tz).replace(tzinfo=None)
    return {int(wall.replace(tzinfo=tz, fold=f).timestamp()) for f in (0, 1)}


# An offset follows the seconds (ISO 8601, EXIF) or a blank (date -R, git),
# never a date's own dash ("01-11-2026" names no zone).
ZONE_WORD = re.compile(rb"(^|[^A-Za-z])(UTC|GMT|Z)([^A-Za-z]|$)|(\s|:\d\d(\.\d+)?)[+-]\d\d:?\d\d")


def names_zone(text, zone):
    """Whether the text names its zone: an offset, UTC, or one of the zone's
    names as a word of its own ("+11" in Lord Howe, but not "CET" in "CETTE")."""
    abbreviations = {datetime.fromtimestamp(s, ZoneInfo(zone)).tzname().encode() for s in (1780000000, 1800000000)}
    return bool(ZONE_WORD.search(text)) or any(re.search(rb"(^|[^\w+-])" + re.escape(a) + rb"(\W|$)", text)
                                               for a in abbreviations)


class Producers:
    """The texts of the programs that write the same in every locale, per zone and instant."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.repo = os.path.join(scratch, "repo")
        env = dict(os.environ, GIT_CONFIG_GLOBAL="/dev/null", GIT_CONFIG_SYSTEM="/dev/null")
        subprocess.run(["git", "init", "-q", self.repo], env=env, check=True)
        self.git_env = env

    def git(self, seconds, zone):
        tz = ZoneInfo(zone)
        offset = datetime.fromtimestamp(seconds, tz).strftime("%z")
        env = dict(self.git_env, TZ=zone, GIT_AUTHOR_NAME="a", GIT_AUTHOR_EMAIL="a@b",
                   GIT_COMMITTER_NAME="a", GIT_COMMITTER_EMAIL="a@b",
                   GIT_AUTHOR_DATE="%d %s" % (seconds, offset), GIT_COMMITTER_DATE="%d %s" % (seconds, offset))
        subprocess.run(["git", "-C", self.repo, "commit", "-q", "--allow-empty", "-m", "x"], env=env, check=True)
        lines = run(["git", "-C", self.repo, "log", "-1", "--format=%cd%n%cD%n%ci%n%cI"], env).split(b"\n")
        local_ = run(["git", "-C", self.repo, "log", "-1", "--date=local", "--format=%ad"], env).rstrip(b"\n")
        return {"git %cd": lines[0], "git %cD": lines[1], "git %ci": lines[2], "git %cI": lines[3],
                "git --date=local": local_}

    def exif(self, seconds, zone):
        wall = datetime.fromtimestamp(seconds, ZoneInfo(zone))
        offset = wall.strftime("%z")
        value = wall.strftime("%Y:%m:%d %H:%M:%S") + ".99" + offset[:3] + ":" + offset[3:]
        xmp = os.path.join(self.scratch, "photo.xmp")
        if os.path.exists(xmp):
            os.remove(xmp)
        env = zone_env(zone)
        subprocess.run(["exiftool", "-q", "-o", xmp, "-XMP-exif:DateTimeOriginal=" + value,
                        "-XMP-xmp:CreateDate=" + wall.strftime("%Y:%m:%d %H:%M:%S")], env=env, check=True)
        out = run(["exiftool", "-s3", "-XMP-exif:DateTimeOriginal", "-XMP-xmp:CreateDate", xmp], env).split(b"\n")
        return {"exiftool offset": out[0], "exiftool": out[1]}

    def files(self, seconds, zone):
        path = os.path.join(self.scratch, "file")
        open(path, "w").close()
        os.utime(path, ns=(seconds * 10**9 + NANOS,) * 2)
        env = zone_env(zone)
        ls = run(["ls", "-l", "--full-time", path], env).split()
        return {"stat %y": run(["stat", "-c", "%y", path], env).rstrip(b"\n"),
                "ls --full-time": b" ".join(ls[5:8]),
                "find %t": run(["find", path, "-printf", "%t"], env)}

    def common(self, seconds, zone):
        env = zone_env(zone)
        date = lambda *a: run(["date", "-d", "@%d" % seconds] + list(a), env).rstrip(b"\n")
        py = ("import sys,time,datetime as d;s=int(sys.argv[1]);print(time.ctime(s));"
              "print(d.datetime.fromtimestamp(s).astimezone().isoformat());"
              "print(d.datetime.fromtimestamp(s+0.25).isoformat())")
        ctime, aware, naive = run([sys.executable, "-c", py, str(seconds)], env).split(b"\n")[:3]
        texts = {"C date": date(), "C date +%c": date("+%c"), "date -R": date("-R"),
                 "date -Iseconds": date("-Iseconds"), "date --rfc-3339=ns": date("--rfc-3339=ns"),
                 "python ctime": ctime, "python isoformat": aware, "python naive isoformat": naive,
                 "syslog (no year)": date("+%b %e %H:%M:%S"), "ls -l recent (no year)": date("+%b %e %H:%M")}
        texts.update(self.git(seconds, zone))
        texts.update(self.exif(seconds, zone))
        texts.update(self.files(seconds, zone))
        return texts


LOCALE_FORMS = ["date", "date +%c", "date '+%x %X'", "date '+%x %X %Z'"]


def locale_texts(seconds, zone, locale):
    """date's own forms in the locale; each with what it writes of the time:
    seconds, minutes, or none (a date alone means its midnight)."""
    env = zone_env(zone, locale)
    out = {}
    for offset in (0, 2, 7200):
        at = ["date", "-d", "@%d" % (seconds + offset)]
        plain = run(at, env).rstrip(b"\n")
        rest = run(at + ["+%c%n%x %X%n%x %X %Z"], env).rstrip(b"\n").split(b"\n")
        out[offset] = [plain] + rest
    return {name: (text, "s" if text != later else "m" if text != hours_later else "d")
            for name, text, later, hours_later in zip(LOCALE_FORMS, out[0], out[2], out[7200])}


def locale_groups(locales):
    """The locales, one list per group of locales whose time texts are alike, in name order."""
    groups = collections.defaultdict(list)
    for locale in sorted(locales):
        query = "locale -k LC_TIME decimal_point thousands_sep; locale charmap"
        groups[run(["sh", "-c", query], {"PATH": os.environ["PATH"], "LC_ALL": locale})].append(locale)
    return sorted(groups.values())


def pick_groups(locales, spec):
    """One locale of each group that spec ("K,K../N") picks: those whose index modulo N is one of the K."""
    picked, every = spec.split("/")
    picked = {int(k) for k in picked.split(",")}
    return [group[0] for i, group in enumerate(locale_groups(locales)) if i % int(every) in picked]


def read_back(binary, folder, text, zone, locale):
    os.utime(folder, (OLD, OLD))
    code = subprocess.run([binary, folder, "/P"], input=text + b"\n", env=zone_env(zone, locale),
                          capture_output=True).returncode
    return code, int(os.stat(folder).st_mtime)


def judge(code, got, seconds, zone, text, written):
    """written: what the text writes of the time, "s" seconds, "m" minutes, "d" none."""
    if code == 2:
        return "refused"
    if code != 0:
        return "failed"
    if written == "d":
        day = datetime.fromtimestamp(seconds, ZoneInfo(zone)).replace(hour=0, minute=0, second=0)
        return "exact" if got == int(day.timestamp()) else "misread"
    good = {seconds} if names_zone(text, zone) else passes(seconds, zone)
    good = {s - (s % 2 if written == "s" else s % 60) for s in good}
    return "exact" if got in good else "misread"


def sweep_locale(binary, locale, zones, common, scratch, every):
    folder = tempfile.mkdtemp(dir=scratch)
    counts, misreads = collections.Counter(), []
    for zone in zones:
        for seconds in instants(zone, every):
            texts = {name: (text, "m" if name.startswith("ls -l") else "s")
                     for name, text in common[zone, seconds].items()}
            texts.update(locale_texts(seconds, zone, locale))
            for name, (text, written) in texts.items():
                code, got = read_back(binary, folder, text, zone, locale)
                verdict = judge(code, got, seconds, zone, text, written)
                counts[name, verdict] += 1
                if verdict == "misread":
                    misreads.append((locale, zone, name, text, seconds, got))
    os.rmdir(folder)
    return counts, misreads


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--locales", help="comma-separated; all of locale -a by default")
    parser.add_argument("--groups", help="K,K../N: one locale of each group whose index modulo N is a K")
    parser.add_argument("--zones", default=",".join(ZONES))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--every-instant", action="store_true", help="also a winter morning and the earlier pass")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    installed = run(["locale", "-a"], os.environ).decode().split()
    locales = args.locales.split(",") if args.locales else [] if args.groups else installed
    if args.groups:
        locales += [l for l in pick_groups(installed, args.groups) if l not in locales]
    zones = args.zones.split(",")
    scratch = tempfile.mkdtemp(prefix="velmaron-sweep.")
    started = time.monotonic()
    try:
        producers = Producers(scratch)
        common = {(z, s): producers.common(s, z) for z in zones for s in instants(z, args.every_instant)}
        totals, misreads = collections.Counter(), []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for counts, wrong in pool.map(lambda l: sweep_locale(binary, l, zones, common, scratch, args.every_instant),
                                              locales):
                totals.update(counts)
                misreads += wrong
    finally:
        shutil.rmtree(scratch)
    names = sorted({name for name, _ in totals}, key=lambda n: (n not in LOCALE_FORMS, n))
    print("%d locales, %d zones, %.0f s" % (len(locales), len(zones), time.monotonic() - started))
    print("%-26s %7s %7s %7s %7s" % ("producer", "exact", "refused", "misread", "failed"))
    for name in names:
        print("%-26s %7d %7d %7d %7d" % ((name,) + tuple(totals[name, v] for v in
                                                           ("exact", "refused", "misread", "failed"))))
    print("%-26s %7d %7d %7d %7d" % (("all",) + tuple(sum(c for (n, v), c in totals.items() if v == w)
                                                      for w in ("exact", "refused", "misread", "failed"))))
    for locale, zone, name, text, seconds, got in misreads[:40]:
        print("misread: %s %s %s: %r is %d, set %d" % (locale, zone, name, text, seconds, got))
    return 1 if misreads else 0


if __name__ == "__main__":
    sys.exit(main())
