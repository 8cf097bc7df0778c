#!/usr/bin/env python3
"""Makes the Windows downloads from the two built velmaron.exe files.

  make_package.py VERSION WIN64.exe WIN32.exe OUT_DIR

Writes into OUT_DIR velmaron-VERSION-win64.zip and -win32.zip (velmaron.exe,
LICENSE, README.txt), a .sha256 beside each (sha256sum's format), and the
Scoop manifest velmaron.json and the winget manifest velmaron.winget.yaml
filled with the version, the download addresses and the zips' hashes.

The zips are the same bytes for the same input: entries in a fixed order,
every one dated SOURCE_DATE_EPOCH (default: 1980-01-01, the first date a zip
can hold). VELMARON_DOWNLOAD_URL is where the zips will be published
(default https://velmaron.example.org/download/VERSION), VELMARON_HOMEPAGE
the project's page.
"""
import hashlib
import os
import re
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC


def windows_text(text):
    """Plain text as Notepad and type show it best: CR LF line ends."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def fill(template, values):
    text = template
    for name, value in values.items():
        text = text.replace("@" + name + "@", value)
    left = re.findall(r"@[A-Z0-9_]+@", text)
    if left:
        raise SystemExit("make_package: nothing to fill in for %s" % ", ".join(sorted(set(left))))
    return text


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write_zip(path, members, stamp):
    date = time.gmtime(max(stamp, ZIP_EPOCH))[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=date)
            info.create_system = 0  # MS-DOS: no Unix owner or mode from the build machine
            info.external_attr = 0x20  # the archive attribute, as Explorer sets it
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    version, win64, win32, out = sys.argv[1:]
    stamp = int(os.environ.get("SOURCE_DATE_EPOCH") or ZIP_EPOCH)
    homepage = os.environ.get("VELMARON_HOMEPAGE") or "https://velmaron.example.org/"
    base_url = (os.environ.get("VELMARON_DOWNLOAD_URL") or
                "https://velmaron.example.org/download/" + version).rstrip("/")
    readme = windows_text(fill(read(os.path.join(HERE, "README.txt.in")), {"VERSION": version}))
    licence = windows_text(read(os.path.join(ROOT, "LICENSE")))
    os.makedirs(out, exist_ok=True)
    values = {"VERSION": version, "HOMEPAGE": homepage}
    for label, exe in [("WIN64", win64), ("WIN32", win32)]:
        name = "velmaron-%s-%s.zip" % (version, label.lower())
        with open(exe, "rb") as f:
            program = f.read()
        write_zip(os.path.join(out, name), [("velmaron.exe", program), ("LICENSE", licence),
                                            ("README.txt", readme)], stamp)
        digest = sha256(os.path.join(out, name))
        with open(os.path.join(out, name + ".sha256"), "w", encoding="ascii") as f:
            f.write("%s  %s\n" % (digest, name))
        values.update({"URL_" + label: base_url + "/" + name, "SHA256_" + label: digest,
                       "SHA256_%s_UPPER" % label: digest.upper()})
        print(os.path.join(out, name))
    for template, result in [("velmaron.json.in", "velmaron.json"),
                             ("velmaron.winget.yaml.in", "velmaron.winget.yaml")]:
        with open(os.path.join(out, result), "w", encoding="utf-8", newline="\n") as f:
            f.write(fill(read(os.path.join(HERE, template)), values))
        print(os.path.join(out, result))


if __name__ == "__main__":
    main()
