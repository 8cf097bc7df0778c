#!/usr/bin/env bash
# What the package holds: its fields; the program (stripped, root-owned, 0755),
# the manual page as in man/ and rendering without a warning, the copyright
# in DEP-5 form with LICENSE word for word, the changelog of this version and
# the completion files; nothing but directories and plain files.
#
#   bash scripts/helpers/check-deb-contents.sh <velmaron_VERSION_ARCH.deb>
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "check-deb-contents: FAIL: $*" >&2; exit 1; }
note() { echo "check-deb-contents: $*"; }

deb="${1:?usage: check-deb-contents.sh <package.deb>}"
version="$(dpkg-parsechangelog -S Version)"
arch="$(dpkg --print-architecture)"
manpage=man/velmaron.1
export LC_ALL=C.UTF-8
unset MANPATH MANOPT

man_check() {  # <file>: the two renderings, each with an empty stderr
  local page="$1" err
  err="$(MANWIDTH=80 man --warnings -l "${page}" 2>&1 >/dev/null)" || fail "man -l ${page} failed: ${err}"
  [[ -z "${err}" ]] || fail "man --warnings on ${page}:"$'\n'"${err}"
  err="$(gzip -dc "${page}" | groff -man -ww -z 2>&1)" || fail "groff failed on ${page}: ${err}"
  [[ -z "${err}" ]] || fail "groff -ww on ${page}:"$'\n'"${err}"
}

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
python3 scripts/helpers/check-dep5-copyright.py "${doc}/copyright" LICENSE \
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
note "figures: program $(size "${packed_bin}") bytes (stripped), package $(size "${deb}") bytes; Depends: ${depends}"
