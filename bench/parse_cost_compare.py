#!/usr/bin/env python3
"""The parse cost of two builds side by side: their velmaron_parse_cost (built
by parse_cost.sh, or with `cmake --build BUILD --target velmaron_parse_cost`)
run in turns, before then after, for a number of rounds, and per locale and
column the median of each and the ratio after / before.

Usage: bench/parse_cost_compare.py BEFORE_BINARY AFTER_BINARY [--rounds N] [LOCALE...]

The locales default to parse_cost.sh's. Runs with TZ=UTC, as parse_cost.sh.
"""
import argparse
import collections
import os
import re
import statistics
import subprocess

LOCALES = ["C", "de_DE.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8", "nb_NO.UTF-8", "ar_EG.UTF-8",
           "fa_IR", "lzh_TW", "my_MM"]
COLUMNS = ["start", "typed", "own", "date"]
# The figures are written with the locale's decimal separator (de_DE's comma).
NUMBER = r"([\d.,]+) us\s+"
LINE = re.compile(r"^(\S+)\s+start\s+" + NUMBER + r"typed\s+" + NUMBER + r"own\s+" + NUMBER + r"date\s+" + NUMBER)


def one_run(binary, locales):
    """{(locale, column): microseconds} of one run of the benchmark."""
    out = subprocess.run([binary] + locales, env=dict(os.environ, TZ="UTC"), capture_output=True, text=True,
                         check=True).stdout
    found = {}
    for line in out.splitlines():
        match = LINE.match(line)
        if match:
            for column, value in zip(COLUMNS, match.groups()[1:]):
                found[match.group(1), column] = float(value.replace(",", "."))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("locales", nargs="*", default=LOCALES)
    args = parser.parse_intermixed_args()
    samples = {"before": collections.defaultdict(list), "after": collections.defaultdict(list)}
    for _ in range(args.rounds):
        for label, binary in (("before", args.before), ("after", args.after)):
            for key, value in one_run(binary, args.locales).items():
                samples[label][key].append(value)
    print("medians of %d interleaved rounds, microseconds per reading (start: per read of the settings)"
          % args.rounds)
    print("%-14s %-6s %9s %9s %7s" % ("locale", "column", "before", "after", "ratio"))
    ratios = collections.defaultdict(list)
    for locale in args.locales:
        for column in COLUMNS:
            before, after = samples["before"].get((locale, column)), samples["after"].get((locale, column))
            if not before or not after:
                continue
            b, a = statistics.median(before), statistics.median(after)
            ratios[column].append(a / b)
            print("%-14s %-6s %9.2f %9.2f %7.2f" % (locale, column, b, a, a / b))
    for column in COLUMNS:
        if ratios[column]:
            print("%-21s median ratio %.2f (%.2f to %.2f)" % (column, statistics.median(ratios[column]),
                                                               min(ratios[column]), max(ratios[column])))


if __name__ == "__main__":
    main()
