#!/usr/bin/env bash
# Proves that throwaway-install.sh leaves an installed velmaron alone: in a
# private mount namespace whose /usr and /var are overlays on a tmpfs, a dummy
# velmaron of another version is installed with the ordinary dpkg -i; then
# throwaway-install.sh runs the real package; afterwards the dummy must still
# be installed, same version, same program. The overlay also has a second
# architecture with its own libc6, so that the dependency lookup is tried on a
# multiarch machine. The overlays vanish with the namespace, so the machine
# itself is never changed, which is checked too.
#
#   bash scripts/helpers/test-throwaway-install.sh <velmaron_VERSION_ARCH.deb>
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
  echo "foreign architectures: $(dpkg --print-foreign-architectures | tr '\n' ' ')"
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
# A second architecture's C library beside the machine's, as on a machine
# with i386 enabled: a plain "libc6" is then ambiguous to dpkg-query.
native="$(dpkg --print-architecture)"
foreign=i386
[[ "${native}" == i386 ]] && foreign=amd64
libc_version="$(dpkg-query -W -f='${Version}' "libc6:${native}")"
mkdir -p "${work}/libc/DEBIAN"
cat >"${work}/libc/DEBIAN/control" <<CONTROL
Package: libc6
Version: ${libc_version}
Architecture: ${foreign}
Multi-Arch: same
Maintainer: velmaron authors <velmaron@example.org>
Description: stand-in for a second architecture's C library
 Only ever installed into a throwaway overlay by the package stage's test.
CONTROL
dpkg-deb --root-owner-group --build "${work}/libc" "${work}/libc.deb" >/dev/null

# Runs inside the namespace, with the machine's /usr and /var behind overlays.
inside='
set -euo pipefail
work=$1 deb=$2 here=$3 dummy_version=$4 foreign=$5
mount -t tmpfs tmpfs "${work}/layers"
for dir in usr var; do
  mkdir "${work}/layers/${dir}.upper" "${work}/layers/${dir}.work"
  mount -t overlay overlay \
    -o "lowerdir=/${dir},upperdir=${work}/layers/${dir}.upper,workdir=${work}/layers/${dir}.work" "/${dir}"
done
dpkg --force-not-root -i "${work}/dummy.deb" >/dev/null
dpkg --add-architecture "${foreign}"
dpkg -i "${work}/libc.deb" >/dev/null
[[ "$(dpkg-query -W -f="\${Architecture}\n" libc6 | sort -u | wc -l)" -eq 2 ]] \
  || { echo "the second C library did not install" >&2; exit 1; }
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
"${namespace[@]}" bash -c "${inside}" inside "${work}" "${deb}" "${here}" "${dummy_version}" "${foreign}" \
  || fail "throwaway-install.sh failed on a multiarch machine, or did not leave an installed velmaron ${dummy_version} alone"
note "an installed velmaron ${dummy_version} is still installed, same version and program, after throwaway-install.sh"

[[ "$(machine_state)" == "${machine_before}" ]] || fail "this test changed the machine's velmaron"
