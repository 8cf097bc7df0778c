#!/usr/bin/env bash
# Checks that a built velmaron.exe is a console program carrying the version
# resource and the application manifest (platform/win32/velmaron.rc), first
# in the file (objdump, wrestool), then, given a Wine loader, as Windows reads
# them (tests/win32/resource_probe.cpp under Wine).
#
#   bash scripts/helpers/check-windows-resources.sh <velmaron.exe> [wine64]
#
# Needs MinGW-w64 binutils, wrestool (icoutils) and python3; with Wine also
# x86_64-w64-mingw32-g++ and a WINEPREFIX that is ready.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

exe="${1:?usage: check-windows-resources.sh <velmaron.exe> [wine64]}"
wine="${2:-}"
fail() { echo "check-windows-resources: FAIL: ${exe}: $*" >&2; exit 1; }

version="$(sed -n 's/^project(velmaron VERSION \([0-9.]*\).*/\1/p' "${root}/CMakeLists.txt")"
case "$(x86_64-w64-mingw32-objdump -f "${exe}")" in
  *pei-x86-64*) triplet=x86_64-w64-mingw32 ;;
  *pei-i386*)   triplet=i686-w64-mingw32 ;;
  *)            fail "not a Windows executable" ;;
esac

headers="$("${triplet}-objdump" -p "${exe}")"
grep -qE '^Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)' <<<"${headers}" \
  || fail "the PE subsystem is not the console (Windows CUI)"
grep -q 'Resource Directory \[\.rsrc\]' <<<"${headers}" || fail "no resource directory"

resources="$(wrestool -l "${exe}")"
grep -q -- '--type=16 --name=1 ' <<<"${resources}" || fail "no version resource (type 16, name 1)"
grep -q -- '--type=24 --name=1 ' <<<"${resources}" || fail "no application manifest (type 24, name 1)"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
wrestool -x --raw --type=24 --name=1 "${exe}" >"${work}/manifest.xml"
wrestool -x --raw --type=16 --name=1 "${exe}" >"${work}/version.bin"
checker=(python3 "${root}/scripts/helpers/check-windows-resources.py" "${version}" "${work}/manifest.xml" "${work}/version.bin")
"${checker[@]}" || fail "the resources are wrong (above)"
echo "check-windows-resources: ${exe##*/} (${triplet%%-*}): console program, version ${version}, manifest asInvoker for Windows 7 to 11"

[[ -n "${wine}" ]] || exit 0
x86_64-w64-mingw32-g++ -std=c++20 -Wall -Wextra -Werror -municode -static -O2 \
  "${root}/tests/win32/resource_probe.cpp" -o "${work}/resource_probe.exe" -lversion -lole32
cp "${exe}" "${work}/velmaron.exe"
"${wine}" "${work}/resource_probe.exe" "Z:${work//\//\\}\\velmaron.exe" \
  </dev/null | tr -d '\r' >"${work}/probe.txt"
"${checker[@]}" "${work}/probe.txt" || { cat "${work}/probe.txt" >&2; fail "Windows (Wine) reads the resources differently (above)"; }
echo "check-windows-resources: under Wine, GetFileVersionInfo and CreateActCtx read the same version, asInvoker and supportedOS"
