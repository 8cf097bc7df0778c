#!/usr/bin/env bash
# The package: debian/ is the one route to the .deb, and Debian's own tools
# check it. reprotest builds it twice with dpkg-buildpackage, varying the
# build path, the time, the umask and the locale, and diffoscope explains a
# difference; lintian --pedantic finds nothing on the source and binary
# packages that the overrides in debian/ do not accept; blhc finds every
# compile and link in the build log hardened, with none of the project's own
# hardening in the way; the package holds what it should; Debian's runner
# (autopkgtest -- null) runs debian/tests in a throwaway root; and the package
# installs, runs and purges in a throwaway dpkg root, also on a multiarch
# machine, leaving an installed velmaron alone.
#
#   bash scripts/helpers/debian-package.sh        (from 60-package.sh)
#
# Nothing is written beside the clone nor onto the machine: builds happen in
# a temporary folder, installs in overlays that vanish. VELMARON_DEB_BUILD_OPTIONS
# (default nocheck: the tests ran in the stages before) is passed on as
# DEB_BUILD_OPTIONS. Root is needed for the throwaway roots of autopkgtest
# and of the install proof; without it both are skipped, saying so, and the
# suite runs against the unpacked package instead.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "debian-package: FAIL: $*" >&2; exit 1; }
note() { echo "debian-package: $*"; }

for tool in dpkg-buildpackage dpkg-source dpkg-parsechangelog dpkg-buildflags dh lintian reprotest \
            diffoscope blhc autopkgtest unshare; do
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

# --- 1. reprotest: two builds of a copy, the second in another folder, at
# another time (faketime), under another umask and locale; any difference
# in the .debs fails, with diffoscope's account of it.
copy_tree "${scratch}/tree"
started=$SECONDS
(cd "${scratch}/tree/velmaron-${version}" \
   && reprotest --vary=-all,+build_path,+time,+umask,+locales --store-dir "${scratch}/builds" \
        . '../*.deb' -- null) >"${scratch}/reprotest.log" 2>&1 \
  || { tail -n 30 "${scratch}/reprotest.log" >&2
       head -n 60 "${scratch}/builds/"*.diffoscope.out >&2 2>/dev/null || true
       fail "reprotest: the package is not reproducible (or did not build)"; }
debs=("velmaron_${version}_${arch}.deb" "velmaron-dbgsym_${version}_${arch}.deb")
for deb in "${debs[@]}"; do
  [[ -f "${scratch}/builds/control/${deb}" ]] || fail "dpkg-buildpackage made no ${deb}"
done
note "reprotest (build path, time, umask, locale): the same bytes, $((SECONDS - started)) s for both builds:" \
     "$(cd "${scratch}/builds/control" && sha256sum "${debs[@]}" | awk '{printf "%s %.16s  ", $2, $1}')"
deb="${scratch}/builds/control/${debs[0]}"

# --- 2. lintian on the source package (built from a third copy) and on the
# binary ones: no tag but those the overrides in debian/ accept, and no
# override left that no longer applies (lintian reports that as a tag too).
copy_tree "${scratch}/source"
(cd "${scratch}/source" && dpkg-source -b "velmaron-${version}" >/dev/null) || fail "dpkg-source -b failed"
lint() {  # <file>...: lintian's tags, with the overridden ones left out
  # It warns on stderr that it runs as root; it fails only when it cannot check.
  lintian --pedantic --display-info --display-experimental --fail-on none "$@" 2>/dev/null \
    | grep -E '^[EWIPX]: ' || true
}
tags="$(lint "${scratch}/source/velmaron_${version}.dsc")"
[[ -z "${tags}" ]] || fail "lintian on the source package:"$'\n'"${tags}"
# The binary packages together, as a .changes would give them: the debug
# package alone has no package of its own beside it to check its doc link.
tags="$(lint "${debs[@]/#/${scratch}/builds/control/}")"
[[ -z "${tags}" ]] || fail "lintian on the binary packages:"$'\n'"${tags}"
note "lintian --pedantic: source and binary packages clean but for the overrides in debian/"

# --- 3. The flags: blhc finds dpkg-buildflags' hardening (bindnow too,
# as debian/rules asks for +all) on every compile and link of both builds,
# and the project's own hardening stays out of the way.
blhc_out="$(blhc --bindnow "${scratch}/reprotest.log")" || fail "blhc on the build log:"$'\n'"${blhc_out}"
compiles="$(grep -cE -- ' -c [^ ]*/(front|engine|platform)/[^ ]*\.cpp$' "${scratch}/reprotest.log" || true)"
(( compiles > 0 )) || fail "the build log shows no compile command of the program"
! grep -q -- '-U_FORTIFY_SOURCE' "${scratch}/reprotest.log" || fail "the project's hardening overrides dpkg-buildflags"
note "blhc: ${compiles} compiles and the link hardened by dpkg-buildflags, none by the project's own flags"

# --- 4. What the package holds.
bash scripts/helpers/check-deb-contents.sh "${deb}"

# --- 5. debian/tests with Debian's runner, in a throwaway root (needs root);
# without root, the suite against the package's files, unpacked.
src="${scratch}/tree/velmaron-${version}"
if [[ "$(id -u)" -eq 0 ]]; then
  started=$SECONDS
  bash scripts/helpers/autopkgtest-throwaway.sh "${deb}" "${src}" "${scratch}/autopkgtest"
  note "autopkgtest took $((SECONDS - started)) s"
else
  unpacked="${scratch}/unpacked"
  dpkg-deb -x "${deb}" "${unpacked}"
  (cd "${src}" && VELMARON_BIN="${unpacked}/usr/bin/velmaron" \
     VELMARON_BASH_COMPLETION="${unpacked}/usr/share/bash-completion/completions/velmaron" \
     VELMARON_FISH_COMPLETION="${unpacked}/usr/share/fish/vendor_completions.d/velmaron.fish" \
     VELMARON_ZSH_COMPLETION="${unpacked}/usr/share/zsh/vendor-completions/_velmaron" \
     sh debian/tests/e2e) >"${scratch}/e2e.log" 2>&1 || code=$?
  # 77: the root cases skipped themselves, as they do without root.
  [[ ${code:-0} -eq 0 || ${code} -eq 77 ]] \
    || { tail -n 60 "${scratch}/e2e.log" >&2; fail "debian/tests/e2e failed"; }
  note "SKIPPED: autopkgtest needs root for its throwaway root; debian/tests/e2e on the unpacked package:" \
       "$(grep -E '^(Ran|OK|FAILED)' "${scratch}/e2e.log" | tr '\n' ' ')"
fi

# --- 6. Install, run and purge, away from the machine's own dpkg database;
# the machine's own velmaron (if any) stays, which the second script proves
# with a stand-in, on a machine with a second architecture.
bash scripts/helpers/throwaway-install.sh "${deb}"
if [[ "$(id -u)" -eq 0 ]]; then
  bash scripts/helpers/test-throwaway-install.sh "${deb}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo -n bash scripts/helpers/test-throwaway-install.sh "${deb}"
else
  note "SKIPPED: the proof that an installed velmaron is left alone needs root or password-less sudo"
fi
note "package ${debs[0]} passed"
