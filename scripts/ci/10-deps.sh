#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when missing
# (as root, or through sudo). On a minimal Debian 12 that is about 350 packages,
# some 560 MB to download and 2.9 GB on disk (see the README).
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev python3 locales-all
          clang libclang-rt-14-dev
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64
          man-db groff-base dpkg-dev lintian icoutils util-linux faketime
          ntfs-3g attr time fuse3 libfuse3-dev pkg-config debhelper bash-completion fish zsh strace
          samba smbnetfs iproute2
          reprotest diffoscope-minimal blhc autopkgtest stress-ng)
missing=()
for p in "${packages[@]}"; do
  # -W rather than -s: on a multiarch machine a plain name may have several
  # installed instances (libc6 and libc6:i386), which -s refuses as ambiguous.
  dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done
# autopkgtest needs apt-utils, which must match the installed apt: the one of
# the installed version, so that apt itself is not upgraded as a side effect.
if [[ " ${missing[*]-} " == *" autopkgtest "* ]] \
   && ! dpkg-query -W -f='${db:Status-Status}\n' apt-utils 2>/dev/null | grep -qx installed; then
  missing+=("apt-utils=$(dpkg-query -W -f='${Version}' apt)")
fi
if ((${#missing[@]})); then
  # A root shell (a container's, say) often has no sudo; a user needs it.
  sudo=()
  if [[ "$(id -u)" -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "10-deps: run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
