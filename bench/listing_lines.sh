#!/usr/bin/env bash
# Times a /S /L listing of 1,000,000 directories into a file: the cost of
# writing output a whole line at a time. Given a second program (a build from
# before), times both on the same tree. The tree lives in a temporary folder on
# tmpfs when /dev/shm is one, so that the disk does not hide the output's cost.
# Usage: bench/listing_lines.sh [build-dir] [other-velmaron]
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
other="${2:-}"
command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine" >&2; exit 1; }
if [[ ! -x "${build}/velmaron" ]]; then
  cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >/dev/null
  cmake --build "${build}" --target velmaron -j"$(nproc)" >/dev/null
fi
bin="${build}/velmaron"
base=/tmp
[[ "$(stat -f -c %T /dev/shm 2>/dev/null)" == tmpfs ]] && base=/dev/shm
work="$(mktemp -d "${base}/velmaron-lines.XXXXXX")"
trap 'rm -rf "${work}"' EXIT
# 1,000 folders of 999 each, with the top and the folders themselves: 1,000,000 lines.
python3 - "${work}/t" <<'PY'
import os, sys
top = sys.argv[1]
os.mkdir(top)
for i in range(1000):
    parent = os.path.join(top, "folder%03d" % i)
    os.mkdir(parent)
    for j in range(999):
        os.mkdir(os.path.join(parent, "photos from the trip %04d" % j))
PY
export TZ=UTC LC_ALL=de_DE.UTF-8
# The leaves are empty: each also has its line on standard error, kept apart.
"${bin}" "${work}/t" /S /L >"${work}/out" 2>/dev/null || true
echo "lines: $(wc -l <"${work}/out")"
runs=(-n "velmaron /S /L" "${bin} ${work}/t /S /L >${work}/out")
[[ -n "${other}" ]] && runs+=(-n "other /S /L" "${other} ${work}/t /S /L >${work}/out")
hyperfine --warmup 1 --runs 10 -i "${runs[@]}"
# Processor time, user and system apart, from GNU time (Debian package "time").
if [[ -x /usr/bin/time ]]; then
  for program in "${bin}" ${other:+"${other}"}; do
    /usr/bin/time -o "${work}/time" -f "${program}: %e s wall, %U s user, %S s system" \
      "${program}" "${work}/t" /S /L >"${work}/out" 2>/dev/null || true
    cat "${work}/time"
  done
fi
