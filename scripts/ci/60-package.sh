#!/usr/bin/env bash
# Shipping: the manual page renders without a warning; the README's build
# from source needs no GoogleTest and uninstalls by its manifest; a hardened Release
# build packs (CPack) into a Debian package of the project's version holding the
# stripped program, its manual page, copyright, changelog and shell completion,
# and a second build in another folder gives the same bytes; lintian finds
# nothing but the tags that debian/velmaron.lintian-overrides accepts; the
# package installs, runs and purges in a throwaway dpkg root, never on the
# machine itself, and a test proves that an installed velmaron stays as it
# was. Then debian-package.sh takes the distribution's route, dpkg-buildpackage.
# The tools come from 10-deps.sh; root is not needed, except for that proof (a
# mount namespace with overlays), which is skipped, saying so, without root or sudo -n.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "60-package: FAIL: $*" >&2; exit 1; }
note() { echo "60-package: $*"; }

for tool in cmake cpack dpkg dpkg-deb dpkg-query readelf man groff gzip lintian python3 unshare; do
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
prefix="$(mktemp -d)"
cmake --install "${plain}" --strip --prefix "${prefix}" >/dev/null
[[ -x "${prefix}/bin/velmaron" && -f "${prefix}/share/doc/velmaron/copyright" ]] \
  || fail "cmake --install put no program or copyright under the prefix"
xargs rm <"${plain}/install_manifest.txt"
left="$(find "${prefix}" ! -type d)"
rm -rf "${prefix}"
[[ -z "${left}" ]] || fail "xargs rm < install_manifest.txt left files behind:"$'\n'"${left}"
if cmake -S . -B "${plain}-on" "${generator[@]}" "${hide[@]}" -DVELMARON_TESTS=ON >/dev/null 2>&1; then
  fail "-DVELMARON_TESTS=ON configured without GoogleTest"
fi
rm -rf "${plain}" "${plain}-on"
note "from source without GoogleTest: builds, skips the tests in one line, installs and uninstalls; VELMARON_TESTS=ON insists"

# --- 3. A Release build from scratch and its Debian package, at the time of
# the release (the latest entry of debian/changelog), as the README has it.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -S Timestamp)"
export SOURCE_DATE_EPOCH
package_build() {  # <build dir>: configure, build and pack there
  rm -rf "$1"
  cmake -S . -B "$1" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cmake --build "$1" --target velmaron -j"$(nproc)"
  (cd "$1" && cpack -G DEB)
}
build=build/package
package_build "${build}"

# The hardening flags reach every compile of the program. lintian cannot see
# _FORTIFY_SOURCE in this binary (see debian/velmaron.lintian-overrides), so
# it is checked here; PIE, RELRO and bindnow lintian checks on the binary.
python3 scripts/ci/check_hardened_compiles.py "${build}/compile_commands.json" || fail "the package build is not hardened"

arch="$(dpkg --print-architecture)"
deb="${build}/velmaron_${version}_${arch}.deb"
[[ -f "${deb}" ]] || fail "cpack made no ${deb}"

# A level of _FORTIFY_SOURCE that the builder gives stands (configured only).
given="$(mktemp -d)"
CXXFLAGS=-D_FORTIFY_SOURCE=3 cmake -S . -B "${given}" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DVELMARON_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
python3 scripts/ci/check_hardened_compiles.py --given-fortify 3 "${given}/compile_commands.json" \
  || fail "a given -D_FORTIFY_SOURCE=3 does not reach every compile as it is"
rm -rf "${given}"

# Reproducible: the same tree built again, later and in another folder.
again="$(mktemp -d)/elsewhere"
sleep 1
package_build "${again}" >/dev/null
cmp "${deb}" "${again}/${deb##*/}" || fail "a second CPack build in another folder gave other bytes"
rm -rf "${again%/elsewhere}"
note "CPack: a second build in another folder gives the same bytes (SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH})"

# --- 4. The package's fields and files.
field() { dpkg-deb -f "${deb}" "$1"; }
[[ "$(field Package)" == velmaron ]]     || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "${version}" ]] || fail "Version is '$(field Version)', not ${version}"
[[ "$(field Architecture)" == "${arch}" ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Section)" == utils ]]        || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" == *@* ]]       || fail "Maintainer '$(field Maintainer)' has no address"
depends="$(field Depends)"
[[ "${depends}" == *libc6* ]]            || fail "Depends '${depends}' lacks libc6"
description="$(field Description)"
summary="$(head -n1 <<<"${description}")"
[[ -n "${summary}" && ${#summary} -le 80 ]] || fail "summary '${summary}' is empty or longer than 80"
(( $(wc -l <<<"${description}") >= 3 )) || fail "no long description"
[[ "${description}" != *"CPack"* ]]      || fail "the description is CPack's generic text"

contents="$(dpkg-deb -c "${deb}")"
grep -qE ' \./usr/bin/velmaron$' <<<"${contents}" || fail "no ./usr/bin/velmaron in the package"
grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/velmaron$' <<<"${contents}" \
  || fail "./usr/bin/velmaron is not root-owned mode 0755"
grep -qE ' \./usr/share/man/man1/velmaron\.1\.gz$' <<<"${contents}" \
  || fail "no ./usr/share/man/man1/velmaron.1.gz in the package"
for completion in bash-completion/completions/velmaron zsh/vendor-completions/_velmaron \
                  fish/vendor_completions.d/velmaron.fish; do
  grep -qE "^-rw-r--r-- root/root .* \./usr/share/${completion}\$" <<<"${contents}" \
    || fail "no root-owned mode 0644 ./usr/share/${completion} in the package"
done
for doc in copyright changelog.gz; do
  grep -qE "^-rw-r--r-- root/root .* \./usr/share/doc/velmaron/${doc}\$" <<<"${contents}" \
    || fail "no root-owned mode 0644 ./usr/share/doc/velmaron/${doc} in the package"
done
if grep -vE '^(d|-)' <<<"${contents}" | grep -q .; then
  fail "unexpected entry types in the package"
fi

unpacked="$(mktemp -d)"
trap 'rm -rf "${unpacked}"' EXIT
dpkg-deb -x "${deb}" "${unpacked}"
packed_bin="${unpacked}/usr/bin/velmaron"
readelf -h "${packed_bin}" >/dev/null 2>&1 || fail "the packed velmaron is no ELF file"
# Outputs are read whole before grep looks at them: with pipefail, grep -q
# ending early could make the writer fail and turn a hit into a miss.
sections="$(readelf -S --wide "${packed_bin}")"
grep -q '\.text' <<<"${sections}" || fail "readelf shows no sections of the packed velmaron"
if grep -qE '\.symtab|\.debug_' <<<"${sections}"; then
  fail "the packed velmaron still has a symbol table or debug sections"
fi
gzip -dc "${unpacked}/usr/share/man/man1/velmaron.1.gz" | cmp -s - "${manpage}" \
  || fail "the packed manual page differs from ${manpage}"
man_check "${unpacked}/usr/share/man/man1/velmaron.1.gz"

# The copyright file is machine-readable (DEP-5) and carries the licence of
# LICENSE word for word; the changelog is gzip -9n and names this version.
doc="${unpacked}/usr/share/doc/velmaron"
python3 scripts/ci/check_dep5_copyright.py "${doc}/copyright" LICENSE \
  || fail "usr/share/doc/velmaron/copyright does not hold LICENSE in DEP-5 form"
gzip -dc "${doc}/changelog.gz" >"${unpacked}/changelog"
[[ "$(dpkg-parsechangelog -l "${unpacked}/changelog" -S Version)" == "${version}" ]] \
  || fail "the changelog's latest entry is not ${version}"
[[ "$(dpkg-parsechangelog -l "${unpacked}/changelog" -S Maintainer)" == "$(field Maintainer)" ]] \
  || fail "the changelog's trailer does not name the Maintainer $(field Maintainer)"
# gzip -n: no file name flag (byte 3, bit 3) and a zero time (bytes 4-7).
for gz in "${doc}/changelog.gz" "${unpacked}/usr/share/man/man1/velmaron.1.gz"; do
  header="$(od -An -tx1 -N8 "${gz}" | tr -d ' \n')"
  (( (0x${header:6:2} & 8) == 0 )) && [[ "${header:8:8}" == 00000000 ]] \
    || fail "${gz#"${unpacked}"} has a name or time in its gzip header (not gzip -n)"
done

size() { stat -c %s "$1"; }
note "figures: build binary $(size "${build}/velmaron") bytes, packed (stripped)" \
     "$(size "${packed_bin}") bytes, package $(size "${deb}") bytes; Depends: ${depends}"

# --- 5. lintian, pedantic and with the informational tags: every tag it
# reports must be accepted, with the reason, in debian/velmaron.lintian-overrides
# (which the dpkg route installs for lintian to read; CPack's package has no
# such file, so its tags are passed to lintian here).
overrides=debian/velmaron.lintian-overrides
[[ -f "${overrides}" ]] || fail "${overrides} is missing"
accepted="$(mktemp)"
sed -n 's/^velmaron: \([a-z0-9][a-z0-9.+-]*\).*/\1/p' "${overrides}" >"${accepted}"
# lintian warns on stderr that it runs as root; it exits non-zero only when it
# could not check the package at all.
lintian_out="$(lintian --pedantic --display-info --display-experimental --fail-on none \
                       --suppress-tags-from-file "${accepted}" "${deb}" 2>/dev/null)" \
  || fail "lintian could not check ${deb}"
rm -f "${accepted}"
unexpected="$(grep -E '^[EWIPX]: ' <<<"${lintian_out}" || true)"
[[ -z "${unexpected}" ]] || fail "lintian reports tags that ${overrides} does not accept:"$'\n'"${unexpected}"
note "lintian: no tag but those ${overrides} accepts"

# --- 6. Install, use and purge in a throwaway root; the machine's own
# velmaron (if any) stays, which the second script proves with a stand-in.
bash scripts/ci/throwaway-install.sh "${deb}"
if [[ "$(id -u)" -eq 0 ]]; then
  bash scripts/ci/test-throwaway-install.sh "${deb}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  # Root only for the namespace; everything it writes goes to a tmpfs.
  sudo -n bash scripts/ci/test-throwaway-install.sh "${deb}"
else
  note "SKIPPED: the proof that an installed velmaron is left alone needs root or password-less sudo"
fi
note "package ${deb} passed"

# --- 7. The distribution's route: dpkg-buildpackage on debian/.
bash scripts/ci/debian-package.sh
