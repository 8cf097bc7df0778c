#!/usr/bin/env bash
# The distribution's route to the package, from debian/: dpkg-buildpackage
# -us -uc -b, twice, each from a copy of the tree in its own folder and at its
# own time, and the two sets of .debs must be byte-identical (dpkg-buildpackage
# sets SOURCE_DATE_EPOCH from debian/changelog). Then: lintian --pedantic on
# the source package and on the binary ones finds nothing that the overrides
# in debian/ do not accept; every compile took dpkg-buildflags' flags and none
# of the project's own hardening; the autopkgtest suite passes against the
# package's program, unpacked; the package installs, runs and purges in a
# throwaway dpkg root.
#
#   bash scripts/ci/debian-package.sh        (from 60-package.sh)
#
# Nothing is written beside the clone: dpkg-buildpackage puts its results in
# the parent of the tree it builds, which here is a temporary folder.
# VELMARON_DEB_BUILD_OPTIONS (default nocheck: the tests ran in the stages
# before) is passed on as DEB_BUILD_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "debian-package: FAIL: $*" >&2; exit 1; }
note() { echo "debian-package: $*"; }

for tool in dpkg-buildpackage dpkg-source dpkg-parsechangelog dpkg-buildflags dh lintian cmp; do
  command -v "${tool}" >/dev/null || fail "${tool} is not installed (scripts/ci/10-deps.sh)"
done
export LC_ALL=C.UTF-8
export DEB_BUILD_OPTIONS="${VELMARON_DEB_BUILD_OPTIONS-nocheck}"
unset SOURCE_DATE_EPOCH  # dpkg-buildpackage takes it from debian/changelog

version="$(dpkg-parsechangelog -S Version)"
cmake_version="$(sed -n 's/^project(velmaron VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "${version}" == "${cmake_version}" ]] \
  || fail "debian/changelog is at ${version}, CMakeLists.txt at ${cmake_version}"
arch="$(dpkg --print-architecture)"
scratch="$(mktemp -d)"
# The end-to-end cases that run the unpacked program as an unprivileged user
# must be able to reach it.
chmod 755 "${scratch}"
trap 'rm -rf "${scratch}"' EXIT

copy_tree() {  # <folder>: the tree as committed or added (not build/), in <folder>/velmaron-VERSION
  local to="$1/velmaron-${version}"
  mkdir -p "${to}"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "${to}"
  else
    tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "${to}"
  fi
}

build() {  # <folder>: a binary-only build of a fresh copy there; its log in <folder>/log
  copy_tree "$1"
  (cd "$1/velmaron-${version}" && dpkg-buildpackage -us -uc -b) >"$1/log" 2>&1 \
    || { tail -n 40 "$1/log" >&2; fail "dpkg-buildpackage failed in $1"; }
}

# --- 1. Two builds, in folders of different depth, one after the other.
first="${scratch}/a"
second="${scratch}/elsewhere/b"
started=$SECONDS
build "${first}"
note "built in $((SECONDS - started)) s: $(cd "${first}" && echo *.deb)"
sleep 2  # a later second, so that a time taken from the clock would show
build "${second}"
debs=("velmaron_${version}_${arch}.deb" "velmaron-dbgsym_${version}_${arch}.deb")
for deb in "${debs[@]}"; do
  [[ -f "${first}/${deb}" ]] || fail "dpkg-buildpackage made no ${deb}"
  cmp "${first}/${deb}" "${second}/${deb}" \
    || fail "${deb} differs between two builds of the same tree (try: diffoscope on the two files)"
done
note "reproducible: two builds in different folders, $((SECONDS - started)) s in all, gave the same bytes:" \
     "$(cd "${first}" && sha256sum "${debs[@]}" | awk '{printf "%s %.16s  ", $2, $1}')"
deb="${first}/${debs[0]}"

# --- 2. lintian on the source package (built from a third copy) and on the
# binary ones: no tag but those the overrides in debian/ accept, and no
# override left that no longer applies (lintian reports that as a tag too).
copy_tree "${scratch}/source"
(cd "${scratch}/source" && dpkg-source -b "velmaron-${version}" >/dev/null) || fail "dpkg-source -b failed"
lint() {  # <file>: lintian's tags, with the overridden ones left out
  # It warns on stderr that it runs as root; it fails only when it cannot check.
  lintian --pedantic --display-info --display-experimental --fail-on none "$1" 2>/dev/null \
    | grep -E '^[EWIPX]: ' || true
}
for target in "${scratch}/source/velmaron_${version}.dsc" "${first}/velmaron_${version}_${arch}.changes"; do
  tags="$(lint "${target}")"
  [[ -z "${tags}" ]] || fail "lintian on ${target##*/}:"$'\n'"${tags}"
done
note "lintian --pedantic: source and binary packages clean but for the overrides in debian/"

# --- 3. The flags: dpkg-buildflags' own reach every compile of the program
# (the build log is verbose), and the project's hardening stays out.
src="${first}/velmaron-${version}"
read -r -a wanted <<<"$(cd "${src}" && dpkg-buildflags --get CPPFLAGS) $(cd "${src}" && dpkg-buildflags --get CXXFLAGS)"
compiles="$(grep -E -- ' -c [^ ]*/(front|engine|platform)/[^ ]*\.cpp$' "${first}/log" || true)"
[[ -n "${compiles}" ]] || fail "the build log shows no compile command of the program"
while read -r line; do
  for flag in "${wanted[@]}"; do
    [[ " ${line} " == *" ${flag} "* ]] || fail "compiled without dpkg-buildflags' ${flag}: ${line}"
  done
  [[ "${line}" != *-U_FORTIFY_SOURCE* ]] || fail "the project's hardening overrides dpkg-buildflags: ${line}"
done <<<"${compiles}"
note "$(wc -l <<<"${compiles}") compiles with dpkg-buildflags' flags, none with the project's own"

# --- 4. The autopkgtest suite against the package's files, unpacked.
unpacked="${scratch}/unpacked"
dpkg-deb -x "${deb}" "${unpacked}"
for path in usr/share/bash-completion/completions/velmaron usr/share/zsh/vendor-completions/_velmaron \
            usr/share/fish/vendor_completions.d/velmaron.fish; do
  [[ -f "${unpacked}/${path}" ]] || fail "the package has no /${path}"
done
(cd "${src}" && VELMARON_BIN="${unpacked}/usr/bin/velmaron" \
   VELMARON_BASH_COMPLETION="${unpacked}/usr/share/bash-completion/completions/velmaron" \
   VELMARON_FISH_COMPLETION="${unpacked}/usr/share/fish/vendor_completions.d/velmaron.fish" \
   VELMARON_ZSH_COMPLETION="${unpacked}/usr/share/zsh/vendor-completions/_velmaron" \
   sh debian/tests/e2e) >"${scratch}/autopkgtest.log" 2>&1 \
  || { tail -n 60 "${scratch}/autopkgtest.log" >&2; fail "debian/tests/e2e failed"; }
note "autopkgtest e2e: $(grep -E '^(Ran|OK|FAILED)' "${scratch}/autopkgtest.log" | tr '\n' ' ')"

# --- 5. Install, run and purge, away from the machine's own dpkg database.
bash scripts/ci/throwaway-install.sh "${deb}"
note "package ${debs[0]} passed"
