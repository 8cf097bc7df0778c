#!/usr/bin/env bash
# Shipping: the manual page renders without a warning; the README's build
# from source needs no GoogleTest, installs and uninstalls by its manifest
# (under a prefix with a blank); its optimised build is hardened as blhc
# expects of a package, and a _FORTIFY_SOURCE level the builder gives stands.
# Then debian-package.sh builds and checks the one Debian package, from
# debian/ with dpkg-buildpackage, with Debian's own tools.
# The tools come from 10-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "60-package: FAIL: $*" >&2; exit 1; }
note() { echo "60-package: $*"; }

for tool in cmake ninja dpkg dpkg-deb dpkg-query readelf man groff gzip lintian blhc python3 unshare; do
  command -v "${tool}" >/dev/null || fail "${tool} is not installed"
done

version="$(sed -n 's/^project(velmaron VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ -n "${version}" ]] || fail "no project version found in CMakeLists.txt"
manpage=man/velmaron.1
[[ -f "${manpage}" ]] || fail "${manpage} is missing"

# man and groff complain about a broken locale on stderr; C.UTF-8 is always there.
export LC_ALL=C.UTF-8
unset MANPATH MANOPT

# --- 1. The manual page: renders at 80 columns without a single warning.
man_check() {  # <file>: the two renderings, each with an empty stderr
  local page="$1" err
  err="$(MANWIDTH=80 man --warnings -l "${page}" 2>&1 >/dev/null)" \
    || fail "man -l ${page} failed: ${err}"
  [[ -z "${err}" ]] || fail "man --warnings on ${page}:"$'\n'"${err}"
  if [[ "${page}" == *.gz ]]; then
    err="$(gzip -dc "${page}" | groff -man -ww -z 2>&1)" || fail "groff failed on ${page}: ${err}"
  else
    err="$(groff -man -ww -z "${page}" 2>&1)" || fail "groff failed on ${page}: ${err}"
  fi
  [[ -z "${err}" ]] || fail "groff -ww on ${page}:"$'\n'"${err}"
}
man_check "${manpage}"
grep -q "^\.TH VELMARON 1 .*\"velmaron ${version}\"" "${manpage}" \
  || fail "the .TH line of ${manpage} does not name version ${version}"
if command -v lexgrog >/dev/null; then
  # The NAME line must parse, or apropos and whatis will not know the page.
  whatis_line="$(lexgrog "${manpage}")" || fail "lexgrog cannot read the NAME section"
  grep -q 'velmaron - ' <<<"${whatis_line}" || fail "lexgrog reads the NAME section as: ${whatis_line}"
fi
note "manual page renders without warnings"

# --- 2. The README's route from source on a machine with only CMake and a
# compiler (GoogleTest and Python hidden from CMake): it builds, says once
# that the tests are skipped, installs and uninstalls with the manifest; and
# -DVELMARON_TESTS=ON turns the missing GoogleTest into an error.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
plain=build/package-plain
rm -rf "${plain}" "${plain}-on"
hide=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_Python3=TRUE)
configure_log="$(cmake -S . -B "${plain}" "${generator[@]}" "${hide[@]}" 2>&1)" \
  || fail "configuring without GoogleTest failed:"$'\n'"${configure_log}"
[[ "$(grep -c 'GoogleTest' <<<"${configure_log}")" -eq 1 ]] \
  && grep -q 'GoogleTest not found, tests skipped' <<<"${configure_log}" \
  || fail "configuring without GoogleTest does not say in one line that the tests are skipped:"$'\n'"${configure_log}"
cmake --build "${plain}" -j"$(nproc)" >/dev/null || fail "building without GoogleTest failed"
[[ ! -e "${plain}/tests" ]] || fail "the tests were configured without GoogleTest"
# A prefix with a blank, as the README's uninstall must survive.
prefix_parent="$(mktemp -d)"
prefix="${prefix_parent}/with blank"
cmake --install "${plain}" --strip --prefix "${prefix}" >/dev/null
[[ -x "${prefix}/bin/velmaron" && -f "${prefix}/share/doc/velmaron/copyright" ]] \
  || fail "cmake --install put no program or copyright under the prefix"
xargs -d '\n' rm -- <"${plain}/install_manifest.txt"
left="$(find "${prefix}" ! -type d)"
rm -rf "${prefix_parent}"
[[ -z "${left}" ]] || fail "xargs -d '\\n' rm -- < install_manifest.txt left files behind:"$'\n'"${left}"
if cmake -S . -B "${plain}-on" "${generator[@]}" "${hide[@]}" -DVELMARON_TESTS=ON >/dev/null 2>&1; then
  fail "-DVELMARON_TESTS=ON configured without GoogleTest"
fi
rm -rf "${plain}" "${plain}-on"
note "from source without GoogleTest: builds, skips the tests in one line, installs and uninstalls; VELMARON_TESTS=ON insists"

# --- 3. The README's optimised build is hardened: blhc reads the commands
# that build the program (it reads a dpkg-buildpackage log, which starts
# with the architecture line). Debug information (-g) is a package's
# matter, not hardening. A level of _FORTIFY_SOURCE that the builder gives
# stands, alone and not undefined.
hardening_log() {  # <log> [VAR=value...]: the Release build's commands, configured only
  local log="$1" dir
  shift
  dir="$(mktemp -d)"
  env "$@" cmake -S . -B "${dir}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >/dev/null
  { echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)"
    ninja -C "${dir}" -t commands velmaron; } >"${log}"
  rm -rf "${dir}"
}
log="$(mktemp)"
hardening_log "${log}"
blhc_out="$(blhc --bindnow --ignore-flag -g "${log}")" || fail "blhc on the Release build:"$'\n'"${blhc_out}"
hardening_log "${log}" CXXFLAGS=-D_FORTIFY_SOURCE=3
compiles="$(grep -E -- ' -c [^ ]*\.cpp$' "${log}")"
while read -r line; do
  [[ " ${line} " == *" -D_FORTIFY_SOURCE=3 "* && " ${line} " != *" -D_FORTIFY_SOURCE=2 "* \
     && "${line}" != *-U_FORTIFY_SOURCE* ]] || fail "a given -D_FORTIFY_SOURCE=3 does not stand: ${line}"
done <<<"${compiles}"
rm -f "${log}"
note "blhc: the Release build's $(wc -l <<<"${compiles}") compiles and its link are hardened; a given level stands"

# --- 4. The Debian package: dpkg-buildpackage on debian/.
bash scripts/helpers/debian-package.sh
