#!/usr/bin/env bash
# Runs the package's own tests (debian/tests) with Debian's runner,
# `autopkgtest PACKAGE.deb SOURCE -- null`, in a throwaway root: a private
# mount namespace whose /usr, /etc and /var are overlays on a tmpfs. The runner
# installs the package and the tests' dependencies with apt as on a test bed;
# all of that lands in the overlays and vanishes with the namespace, so the
# machine's packages stay as they were (checked at the end).
#
#   bash scripts/helpers/autopkgtest-throwaway.sh <velmaron_VERSION_ARCH.deb> <source tree> <output dir>
#
# Needs root (the namespace and the overlays; the tests are needs-root too),
# unshare from util-linux and autopkgtest with apt-utils (10-deps.sh). The
# tests' dependencies are installed by 10-deps.sh already, so apt fetches
# nothing but its lists.
set -euo pipefail

fail() { echo "autopkgtest-throwaway: FAIL: $*" >&2; exit 1; }
note() { echo "autopkgtest-throwaway: $*"; }

deb="$(realpath "${1:?usage: autopkgtest-throwaway.sh <package.deb> <source tree> <output dir>}")"
src="$(realpath "${2:?no source tree}")"
out="${3:?no output dir}"
mkdir -p "${out}"
out="$(realpath "${out}")"
[[ "$(id -u)" -eq 0 ]] || fail "needs root (a private mount namespace with overlays)"
command -v autopkgtest >/dev/null || fail "autopkgtest is not installed (scripts/ci/10-deps.sh)"
export LC_ALL=C.UTF-8

machine_state() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Version} ${binary:Package}\n' 2>/dev/null | sort | sha256sum
  dpkg --print-foreign-architectures
  stat -c '%n %s %Y' /usr/bin/velmaron /var/lib/dpkg/info/velmaron.list 2>&1 || true
}
before="$(machine_state)"

layers="$(mktemp -d)"
trap 'rm -rf "${layers}"' EXIT
inside='
set -euo pipefail
layers=$1 deb=$2 src=$3 out=$4
mount -t tmpfs tmpfs "${layers}"
for dir in usr etc var; do
  mkdir "${layers}/${dir}.upper" "${layers}/${dir}.work"
  mount -t overlay overlay \
    -o "lowerdir=/${dir},upperdir=${layers}/${dir}.upper,workdir=${layers}/${dir}.work" "/${dir}"
done
mkdir "${layers}/home" "${layers}/tmp"
HOME="${layers}/home" TMPDIR="${layers}/tmp" \
  autopkgtest --output-dir "${out}" --summary-file "${out}/summary" "${deb}" "${src}" -- null
'
set +e
unshare --mount --propagation private bash -c "${inside}" inside "${layers}" "${deb}" "${src}" "${out}" \
  >"${out}.log" 2>&1
code=$?
set -e
[[ "$(machine_state)" == "${before}" ]] || fail "the machine's packages changed"
# 0: all passed; 2: at least one test skipped. The e2e test ends with 77
# (skippable) when some of its cases stood aside for what the test bed lacks,
# after every other case passed: that is taken, and the cases are named above.
if [[ ${code} -eq 2 ]] && ! grep -qv ' \(PASS\|SKIP exit status 77\)' "${out}/summary"; then
  grep -E '\.\.\. skipped ' "${out}.log" >&2 || true
  code=0
fi
if [[ ${code} -ne 0 ]]; then
  tail -n 60 "${out}.log" >&2
  fail "autopkgtest exited with ${code}"
fi
note "$(tr '\n' ' ' <"${out}/summary")"
