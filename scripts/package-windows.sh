#!/usr/bin/env bash
# Builds the Windows downloads: velmaron-<version>-win64.zip and -win32.zip
# (velmaron.exe, LICENSE, README.txt), a .sha256 beside each, and the Scoop
# and winget manifests filled with the version and the zips' hashes.
#
#   bash scripts/package-windows.sh [OUT_DIR [cmake options...]]
#                                       (default: build/windows-package)
#
# Both builds go through scripts/build-windows.sh. The same commit gives the
# same bytes: the exe, the zips and the manifests. VELMARON_DOWNLOAD_URL sets
# the folder the zips will be published in, VELMARON_HOMEPAGE the project's page.
# Needs what build-windows.sh needs, and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-${root}/build/windows-package}"
case "${out}" in -h|--help) sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
shift || true

if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH="$(git -C "${root}" log -1 --format=%ct 2>/dev/null || stat -c %Y "${root}/CMakeLists.txt")"
fi
export SOURCE_DATE_EPOCH
version="$(sed -n 's/^project(velmaron VERSION \([0-9.]*\).*/\1/p' "${root}/CMakeLists.txt")"

win64="$(bash "${root}/scripts/build-windows.sh" x86_64 "$@" | tail -n 1)"
win32="$(bash "${root}/scripts/build-windows.sh" i686 "$@" | tail -n 1)"
rm -rf "${out}"
python3 "${root}/packaging/windows/make_package.py" "${version}" "${win64}" "${win32}" "${out}"
