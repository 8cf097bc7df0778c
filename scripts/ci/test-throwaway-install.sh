#!/usr/bin/env bash
# Proves that throwaway-install.sh leaves an installed velmaron alone: in a
# private mount namespace whose /usr and /var are overlays on a tmpfs, a dummy
# velmaron of another version is installed with the ordinary dpkg -i; then
# throwaway-install.sh runs the real package; afterwards the dummy must still
# be installed, same version, same program. The overlays vanish with the
# namespace, so the machine itself is never changed, which is checked too.
#
#   bash scripts/ci/test-throwaway-install.sh <velmaron_VERSION_ARCH.deb>
#
# Needs root for the mount namespace and the overlays (a user namespace does
# not do: the mapped root may not write the machine's root-owned /var/lib/dpkg
# even through an overlay), and unshare from util-linux.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

fail() { echo "test-throwaway-install: FAIL: $*" >&2; exit 1; }
note() { echo "test-throwaway-install: $*"; }

deb="$(realpath "${1:?usage: test-throwaway-install.sh <package.deb>}")"
export LC_ALL=C.UTF-8

machine_state() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' velmaron 2>&1 || true
  stat -c '%n %s %Y' /usr/bin/velmaron /var/lib/dpkg/info/velmaron.list 2>&1 || true
}
machine_before="$(machine_state)"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
dummy_version=0.9-1
mkdir -p "${work}/dummy/DEBIAN" "${work}/dummy/usr/bin"
cat >"${work}/dummy/DEBIAN/control" <<CONTROL
Package: velmaron
Version: ${dummy_version}
Architecture: all
Maintainer: velmaron authors <velmaron@example.org>
Description: stand-in for an installed velmaron
 Only ever installed into a throwaway overlay by the package stage's test.
CONTROL
printf '#!/bin/sh\necho "dummy velmaron %s"\n' "${dummy_version}" >"${work}/dummy/usr/bin/velmaron"
chmod 0755 "${work}/dummy/usr/bin/velmaron"
dpkg-deb --root-owner-group --build "${work}/dummy" "${work}/dummy.deb" >/dev/null

# Runs inside the namespace, with the machine's /usr and /var behind overlays.
inside='
set -euo pipefail
work=$1 deb=$2 here=$3 dummy_version=$4
mount -t tmpfs tmpfs "${work}/layers"
for dir in usr var; do
  mkdir "${work}/layers/${dir}.upper" "${work}/layers/${dir}.work"
  mount -t overlay overlay \
    -o "lowerdir=/${dir},upperdir=${work}/layers/${dir}.upper,workdir=${work}/layers/${dir}.work" "/${dir}"
done
dpkg --force-not-root -i "${work}/dummy.deb" >/dev/null
[[ "$(dpkg-query -W -f="\${Version}" velmaron)" == "${dummy_version}" ]] || { echo "the dummy did not install" >&2; exit 1; }
bash "${here}/throwaway-install.sh" "${deb}"
state="$(dpkg-query -W -f="\${Status} \${Version}" velmaron 2>&1 || true)"
[[ "${state}" == "install ok installed ${dummy_version}" ]] \
  || { echo "the installed velmaron ${dummy_version} became: ${state}" >&2; exit 1; }
out="$(/usr/bin/velmaron 2>&1 || true)"
[[ "${out}" == "dummy velmaron ${dummy_version}" ]] \
  || { echo "/usr/bin/velmaron is no longer the installed one: ${out}" >&2; exit 1; }
'
mkdir "${work}/layers"
[[ "$(id -u)" -eq 0 ]] || fail "needs root (for a private mount namespace with overlays)"
namespace=(unshare --mount --propagation private)
"${namespace[@]}" true 2>/dev/null || fail "cannot make a private mount namespace here (${namespace[*]})"
"${namespace[@]}" bash -c "${inside}" inside "${work}" "${deb}" "${here}" "${dummy_version}" \
  || fail "throwaway-install.sh did not leave an installed velmaron ${dummy_version} alone"
note "an installed velmaron ${dummy_version} is still installed, same version and program, after throwaway-install.sh"

[[ "$(machine_state)" == "${machine_before}" ]] || fail "this test changed the machine's velmaron"
