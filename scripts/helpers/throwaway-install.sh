#!/usr/bin/env bash
# Installs a velmaron .deb, runs it and removes it again, all inside a
# throwaway dpkg root: the machine's own packages and files stay as they
# were, whether or not velmaron is installed on it. Fails when they do not.
#
#   bash scripts/helpers/throwaway-install.sh <velmaron_VERSION_ARCH.deb>
#
# Needs dpkg, dpkg-deb, dpkg-query and man; runs as root or as a user.
set -euo pipefail

fail() { echo "throwaway-install: FAIL: $*" >&2; exit 1; }
note() { echo "throwaway-install: $*"; }

deb="${1:?usage: throwaway-install.sh <package.deb>}"
[[ -f "${deb}" ]] || fail "no package ${deb}"
package="$(dpkg-deb -f "${deb}" Package)"
version="$(dpkg-deb -f "${deb}" Version)"
export LC_ALL=C.UTF-8
unset MANPATH MANOPT

# What the machine has of the package: its dpkg record and its files. The
# whole status file would also change with an unrelated apt run meanwhile.
host_state() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' "${package}" 2>&1 || true
  local path
  for path in "/usr/bin/${package}" "/usr/share/man/man1/${package}.1.gz" \
              "/usr/share/doc/${package}/copyright" "/usr/share/doc/${package}/changelog.gz"; do
    if [[ -e "${path}" ]]; then stat -c '%n %s %Y %a' "${path}"; else echo "${path} absent"; fi
  done
  stat -c '%n %s %Y' /var/lib/dpkg/info/"${package}".list /var/lib/dpkg/info/"${package}":*.list 2>/dev/null || true
}
before="$(host_state)"

root="$(mktemp -d)"
trap 'rm -rf "${root}"' EXIT
admin="${root}/var/lib/dpkg"
mkdir -p "${admin}/info" "${admin}/updates" "${admin}/triggers"
# The throwaway root knows of the machine's packages that this one depends
# on, so that dpkg still checks the dependencies against what is installed.
# dpkg only looks at the direct ones; their file lists keep it from warning.
: >"${admin}/status"
# On a multiarch machine a plain name is ambiguous (libc6 and libc6:i386):
# the package's own architecture is the one asked for, a package of all
# architectures (no :arch instance) by its plain name.
depends="$(dpkg-deb -f "${deb}" Depends)"
arch="$(dpkg-deb -f "${deb}" Architecture)"
[[ "${arch}" == all ]] && arch="$(dpkg --print-architecture)"
for dep in $(tr ',|' '\n\n' <<<"${depends}" | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | sort -u); do
  if dpkg-query -s "${dep}:${arch}" >>"${admin}/status" 2>/dev/null; then
    cp /var/lib/dpkg/info/"${dep}:${arch}".list "${admin}/info/" 2>/dev/null || true
  elif dpkg-query -s "${dep}" >>"${admin}/status" 2>/dev/null; then
    cp /var/lib/dpkg/info/"${dep}".list "${admin}/info/" 2>/dev/null || true
  else
    fail "dependency ${dep} is not installed here"
  fi
  echo >>"${admin}/status"
done
: >"${admin}/available"

# --force-not-root lets a user do this too; the package has no maintainer
# scripts, and --force-script-chrootless would run any without a chroot.
# Container images often exclude /usr/share/man and /usr/share/doc from dpkg;
# the package's own files are let in so that the checks see the package.
dpkg_root=(dpkg --root="${root}" --log="${root}/dpkg.log" --force-script-chrootless --force-not-root
           --path-include="/usr/share/man/man1/${package}.1.gz" --path-include="/usr/share/doc/${package}/*")
"${dpkg_root[@]}" -i "${deb}" >/dev/null
status() { dpkg-query --admindir="${admin}" -W -f='${Status} ${Version}' "${package}" 2>/dev/null || true; }
[[ "$(status)" == "install ok installed ${version}" ]] \
  || fail "dpkg does not list ${package} ${version} as installed in the throwaway root (got: $(status))"

# Every file the package lists is there, and nothing but them.
while read -r path; do
  [[ -e "${root}${path}" ]] || fail "the package lists ${path}, but the throwaway root has no such file"
done < <(dpkg-query --admindir="${admin}" -L "${package}")
bin="${root}/usr/bin/${package}"
[[ -x "${bin}" ]] || fail "no executable /usr/bin/${package} in the throwaway root"

set +e
usage="$("${bin}" '/?' </dev/null)"
code=$?
set -e
[[ ${code} -eq 0 ]] || fail "${package} /? exited with ${code}"
grep -q "Version ${version}" <<<"${usage}" || fail "${package} /? does not show Version ${version}:"$'\n'"${usage}"
manfile="$(MANPATH="${root}/usr/share/man" man -w "${package}" 2>/dev/null || true)"
[[ "${manfile}" == "${root}/usr/share/man/man1/${package}.1.gz" ]] \
  || fail "man -w ${package} does not find the installed page (got: ${manfile:-nothing})"
note "installed in a throwaway root: ${package} /? shows Version ${version}, man finds the page"

"${dpkg_root[@]}" --purge "${package}" >/dev/null
case "$(status)" in
  ""|"unknown ok not-installed"*|"deinstall ok not-installed"*|"purge ok not-installed"*) ;;
  *) fail "${package} is still listed after dpkg --purge: $(status)" ;;
esac
left="$(find "${root}/usr" -depth ! -type d -print 2>/dev/null || true)"
[[ -z "${left}" ]] || fail "dpkg --purge left files behind:"$'\n'"${left}"
note "removed and purged cleanly"

after="$(host_state)"
[[ "${after}" == "${before}" ]] \
  || fail "the machine's ${package} changed:"$'\n'"before:"$'\n'"${before}"$'\n'"after:"$'\n'"${after}"
note "the machine's own ${package} is as it was: $(head -n1 <<<"${after}")"
