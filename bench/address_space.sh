#!/usr/bin/env bash
# The least address space (ulimit -v, in steps of STEP MiB) with which
# `velmaron D /S` succeeds on a directory D of COUNT empty subdirectories,
# with one thread, the default count and 32. The three should lie close:
# a thread of the walk needs little memory of its own.
# Usage: bench/address_space.sh [build-dir] [tree-dir]
# (COUNT=200000 and STEP=8 unless set in the environment)
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
count="${COUNT:-200000}"
step="${STEP:-8}"
tree="${2:-/tmp/velmaron-flat-${count}}"
if [[ ! -x "${build}/velmaron" ]]; then
  cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >/dev/null
  cmake --build "${build}" --target velmaron -j"$(nproc)" >/dev/null
fi
if [[ ! -d "${tree}" ]]; then
  python3 -c "import os, sys
os.makedirs(sys.argv[1])
for i in range(int(sys.argv[2])): os.mkdir(os.path.join(sys.argv[1], 'd%06d' % i))" "${tree}" "${count}"
fi
bin="${build}/velmaron"
errors="$(mktemp)"
trap 'rm -f "${errors}"' EXIT
export TZ=UTC LC_ALL=C

# succeeds MIB ARGS...: whether the walk gets through under that limit. Every
# subdirectory is empty, so each is reported as keeping its time (exit 1); any
# other report, or another exit, is a failure.
succeeds() {
  local mib="$1" status=0
  shift
  (ulimit -v $((mib * 1024)) && exec "${bin}" "${tree}" /S "$@") 2>"${errors}" >/dev/null || status=$?
  ((status <= 1)) && ! grep -qv 'no visible entry to take a time from' "${errors}"
}

# Halving between a limit that fails and one that works, in whole steps.
least() {
  local low=0 high=$((step * 8))
  until succeeds "${high}" "$@"; do
    low="${high}"
    high=$((high * 2))
    ((high <= 65536)) || { echo "none"; return; }
  done
  while ((high - low > step)); do
    local mid=$(((low + high) / 2 / step * step))
    if succeeds "${mid}" "$@"; then high="${mid}"; else low="${mid}"; fi
  done
  echo "${high}"
}

printf '%s: %d subdirectories, least ulimit -v in MiB (step %d)\n' "${tree}" "${count}" "${step}"
one=$(least --jobs 1)
printf '  --jobs 1   %6s\n' "${one}"
for label in default "--jobs 32"; do
  if [[ "${label}" == default ]]; then mib=$(least); else mib=$(least --jobs 32); fi
  if [[ "${mib}" == none || "${one}" == none ]]; then
    printf '  %-9s  %6s\n' "${label}" "${mib}"
  else
    printf '  %-9s  %6s  (%+d MiB over --jobs 1)\n' "${label}" "${mib}" $((mib - one))
  fi
done
