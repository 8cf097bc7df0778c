#!/usr/bin/env bash
# What the journal costs: velmaron /S with its journal against --no-journal,
# on the warm benchmark tree, on a chain 16,000 levels deep, and on the FUSE
# pass-through with 1 ms per request (when tests/fuse is built and this user
# may mount); the median of interleaved rounds, their ratio and peak memory.
# Then the size of a journal for 100,000 directories.
#
#   bash bench/journal_cost.sh [build-dir] [rounds]
#
# Every journal goes to a temporary state folder, removed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
rounds="${2:-5}"
bin="${build}/velmaron"
[[ -x "${bin}" ]] || { echo "journal_cost: no ${bin}; build it first" >&2; exit 1; }
export TZ=UTC LC_ALL=C
work="$(mktemp -d)"
export XDG_STATE_HOME="${work}/state"
mount_point="${work}/mnt"
cleanup() {
  fusermount3 -u "${mount_point}" 2>/dev/null || true
  rm -rf "${work}"
}
trap cleanup EXIT

# Seconds and peak KiB of one run.
measure() {
  /usr/bin/time -o "${work}/time" -f "%e %M" "$@" >/dev/null 2>/dev/null || true
  tail -n 1 "${work}/time"
}
median() { python3 -c "import statistics, sys; print(statistics.median(map(float, sys.argv[1:])))" "$@"; }

# Rounds of the two interleaved; /T so that every directory is set each time.
compare() {
  local name="$1" tree="$2" with="" without="" kib_with=0 kib_without=0 s kib
  "${bin}" "${tree}" /S /T --no-journal >/dev/null 2>&1 || true  # warm the cache
  for ((round = 0; round < rounds; ++round)); do
    read -r s kib < <(measure "${bin}" "${tree}" /S /T --no-journal); without+=" ${s}"; kib_without="${kib}"
    read -r s kib < <(measure "${bin}" "${tree}" /S /T); with+=" ${s}"; kib_with="${kib}"
  done
  local a b
  a="$(median ${without})"
  b="$(median ${with})"
  printf '%-28s no journal %7.3f s %7s KiB   journal %7.3f s %7s KiB   ratio %s\n' "${name}" "${a}" \
    "${kib_without}" "${b}" "${kib_with}" "$(python3 -c "import sys; print('%.3f' % (float(sys.argv[2]) / float(sys.argv[1])))" "${a}" "${b}")"
}

tree="/tmp/velmaron-bench-tree"
[[ -d "${tree}" ]] || python3 "${root}/bench/make_tree.py" "${tree}"
compare "benchmark tree (warm)" "${tree}"

python3 - "${work}/chain" <<'PY'
import os, sys
top = sys.argv[1]
os.mkdir(top)
fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
for _ in range(16000):
    os.mkdir("d", dir_fd=fd)
    child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = child
os.close(fd)
PY
compare "chain of 16,000 levels" "${work}/chain"

passthrough="${build}/tests/fuse/velmaron_fuse_passthrough"
if [[ -x "${passthrough}" ]] && command -v fusermount3 >/dev/null; then
  latency_tree="/tmp/velmaron-latency-tree"
  if [[ ! -d "${latency_tree}" ]]; then
    python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import make_tree; make_tree.main(sys.argv[2], 550, 19450)' \
      "${root}/bench" "${latency_tree}"
  fi
  mkdir "${mount_point}"
  if "${passthrough}" --delay-us=1000 "${latency_tree}" "${mount_point}" \
      -o entry_timeout=0,attr_timeout=0,negative_timeout=0,max_threads=64; then
    compare "FUSE pass-through, 1 ms" "${mount_point}"
    fusermount3 -u "${mount_point}"
  fi
else
  echo "FUSE pass-through, 1 ms: not measured (no tests/fuse build or no fusermount3)"
fi

# 100 folders of 1,000 each, named as a photo archive might be.
python3 - "${work}/wide" <<'PY'
import os, sys
top = sys.argv[1]
os.mkdir(top)
for i in range(100):
    os.mkdir(os.path.join(top, "2008-%03d Holiday pictures" % i))
    for j in range(999):
        os.mkdir(os.path.join(top, "2008-%03d Holiday pictures" % i, "IMG_%04d" % j))
PY
rm -rf "${XDG_STATE_HOME}"
"${bin}" "${work}/wide" /S /T >/dev/null
journal="$(ls "${XDG_STATE_HOME}/velmaron/"*.journal)"
printf 'journal of %d directories: %d bytes (%s)\n' "$(grep -c '^set ' "${journal}")" "$(stat -c %s "${journal}")" \
  "$(du -h "${journal}" | cut -f1)"
