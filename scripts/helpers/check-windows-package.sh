#!/usr/bin/env bash
# Checks the Windows downloads: a second build of both exes in other folders
# is byte-identical to the first, packaging twice gives the same zips, each
# zip holds exactly velmaron.exe (the one built), LICENSE and README.txt, the
# .sha256 files and both manifests carry the zips' hashes; given a Wine
# loader, the 64-bit exe taken out of its zip runs.
#
#   bash scripts/helpers/check-windows-package.sh [cmake options...]
#
# VELMARON_WINE names the Wine loader (with a WINEPREFIX that is ready).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "${root}"
fail() { echo "check-windows-package: FAIL: $*" >&2; exit 1; }

export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
version="$(sed -n 's/^project(velmaron VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
package=build/windows-package

bash scripts/package-windows.sh "${package}" "$@" >/dev/null
while read -r arch folder; do
  again="build/${folder}-again"
  rm -rf "${again}"
  VELMARON_BUILD_DIR="${root}/${again}" bash scripts/build-windows.sh "${arch}" "$@" </dev/null >/dev/null
  cmp "build/${folder}/velmaron.exe" "${again}/velmaron.exe" \
    || fail "two builds of ${arch} in build/${folder} and ${again} differ"
  rm -rf "${again}"
done <<<$'i686 win32\nx86_64 win64'
echo "check-windows-package: both exes built twice in different folders, byte-identical"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
python3 packaging/windows/make_package.py "${version}" build/win64/velmaron.exe build/win32/velmaron.exe \
  "${work}/again" >/dev/null
for file in "${package}"/*; do
  cmp "${file}" "${work}/again/${file##*/}" || fail "${file##*/} differs when packaged again"
done
(cd "${package}" && sha256sum --quiet -c ./*.sha256) || fail "a .sha256 does not match its zip"

python3 - "${version}" "${package}" <<'PY' || fail "the package is wrong (above)"
import hashlib, json, os, re, sys, zipfile
version, package = sys.argv[1:]
problems = []
scoop = json.load(open(os.path.join(package, "velmaron.json")))
winget = open(os.path.join(package, "velmaron.winget.yaml")).read()
if scoop["version"] != version or "PackageVersion: %s\n" % version not in winget:
    problems.append("a manifest names another version")
for label, build, scoop_arch, winget_arch in [("win64", "build/win64", "64bit", "x64"),
                                              ("win32", "build/win32", "32bit", "x86")]:
    name = "velmaron-%s-%s.zip" % (version, label)
    data = open(os.path.join(package, name), "rb").read()
    digest = hashlib.sha256(data).hexdigest()
    with zipfile.ZipFile(os.path.join(package, name)) as archive:
        names = archive.namelist()
        if names != ["velmaron.exe", "LICENSE", "README.txt"]:
            problems.append("%s holds %s" % (name, names))
            continue
        if archive.read("velmaron.exe") != open(os.path.join(build, "velmaron.exe"), "rb").read():
            problems.append("%s holds another velmaron.exe than %s" % (name, build))
        readme = archive.read("README.txt")
        if b"velmaron %s for Windows" % version.encode() not in readme or re.search(rb"[^\r]\n", readme):
            problems.append("%s: README.txt lacks the version or has bare line feeds" % name)
    entry = scoop["architecture"][scoop_arch]
    if entry["hash"] != digest or not entry["url"].endswith("/" + name):
        problems.append("velmaron.json: %s is not %s with its hash" % (scoop_arch, name))
    block = re.search(r"Architecture: %s\n(?:    .*\n)*" % winget_arch, winget)
    if not block or "InstallerSha256: %s\n" % digest.upper() not in block.group(0) \
            or "/%s\n" % name not in block.group(0):
        problems.append("velmaron.winget.yaml: %s is not %s with its hash" % (winget_arch, name))
for problem in problems:
    print("check-windows-package: " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "check-windows-package: zips, sums and manifests of ${version} agree, packaged twice to the same bytes"

[[ -n "${VELMARON_WINE:-}" ]] || exit 0
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "${package}/velmaron-${version}-win64.zip" "${work}/unzipped"
"${VELMARON_WINE}" "${work}/unzipped/velmaron.exe" '/?' </dev/null >"${work}/usage.txt" \
  || fail "velmaron.exe from the zip does not run under Wine"
grep -q '^VELMARON   Timestamp Touch Utility' "${work}/usage.txt" || fail "velmaron.exe from the zip shows no usage screen"
echo "check-windows-package: the 64-bit exe from its zip runs under Wine"
