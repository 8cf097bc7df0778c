#!/usr/bin/env python3
"""Checks that a Debian copyright file is machine-readable (DEP-5) and carries
the licence of LICENSE word for word.

  check-dep5-copyright.py COPYRIGHT LICENSE

An AssertionError (exit status 1) names what is wrong.
"""
import re
import sys


def fields(par):
    out, key = {}, None
    for line in par.splitlines():
        if line[:1] in (" ", "\t"):
            out[key] += "\n" + line[1:]
        else:
            key, _, value = line.partition(":")
            out[key] = value.strip()
    return out


def check(copyright_path, licence_path):
    text = open(copyright_path).read()
    paragraphs = [p for p in re.split(r"\n\s*\n", text.strip())]
    header, *rest = map(fields, paragraphs)
    assert header.get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", header
    assert header.get("Upstream-Name") == "velmaron", header
    files = [p for p in rest if "Files" in p]
    assert files and files[0]["Files"] == "*" and "The velmaron authors" in files[0]["Copyright"], files
    name = files[0]["License"]
    stand_alone = [p for p in rest if "Files" not in p and p.get("License", "").startswith(name)]
    assert stand_alone, f"no stand-alone License: {name} paragraph"
    body = stand_alone[0]["License"].split("\n", 1)[1]
    body = "\n".join("" if line == "." else line for line in body.splitlines())
    licence = open(licence_path).read()
    permission = licence[licence.index("Permission is hereby granted"):]
    assert " ".join(body.split()) == " ".join(permission.split()), "licence text differs from LICENSE"


if __name__ == "__main__":
    check(sys.argv[1], sys.argv[2])
