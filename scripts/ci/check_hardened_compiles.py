#!/usr/bin/env python3
"""Checks the compile commands of a build for the hardening flags.

  check_hardened_compiles.py COMPILE_COMMANDS.json
      every compile has -D_FORTIFY_SOURCE=2 and -fstack-protector-strong
      (each one that lacks a flag is named on standard error);
  check_hardened_compiles.py --given-fortify LEVEL COMPILE_COMMANDS.json
      every compile keeps the builder's -D_FORTIFY_SOURCE=LEVEL as it is:
      no other level beside it and no -U_FORTIFY_SOURCE.

Exit status 1 when a compile fails the check or there are none.
"""
import json
import sys

HARDENING = ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong")


def check_hardened(path):
    commands = json.load(open(path))
    missing = [(entry["file"], flag) for entry in commands
               for flag in HARDENING if flag not in entry["command"].split()]
    for file, flag in missing:
        print(f"60-package: {file} is compiled without {flag}", file=sys.stderr)
    return 1 if missing or not commands else 0


def check_given_fortify(level, path):
    commands = [entry["command"].split() for entry in json.load(open(path))]
    given = f"-D_FORTIFY_SOURCE={level}"
    return 0 if commands and all(given in c and "-D_FORTIFY_SOURCE=2" not in c
                                 and "-U_FORTIFY_SOURCE" not in c for c in commands) else 1


def main(argv):
    if len(argv) == 3 and argv[0] == "--given-fortify":
        return check_given_fortify(argv[1], argv[2])
    if len(argv) == 1:
        return check_hardened(argv[0])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
