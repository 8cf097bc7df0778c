#!/usr/bin/env bash
# The walk on a local disk whose cache is cold: for each thread count, the
# kernel's page, dentry and inode caches are dropped (machine-wide, which
# needs root and slows everything else for a moment; no setting is changed),
# then velmaron /S --jobs N walks the benchmark tree. Rounds are interleaved
# so that a slower moment of the machine hits every count; the median of each
# and its ratio to --jobs 1 are printed, then the same warm.
#
#   sudo bash bench/cold_cache_bench.sh [build-dir] [tree-dir] [rounds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
tree="${2:-/tmp/velmaron-bench-tree}"
rounds="${3:-3}"
source "${root}/bench/setup.sh"
[[ -w /proc/sys/vm/drop_caches ]] || { echo "cold_cache_bench: needs root to drop the caches" >&2; exit 1; }
counts=(1 2 4 8 32)

seconds() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -n 1; }
cold() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
  seconds "$@"
}

declare -A cold_times=() warm_times=()
for ((round = 0; round < rounds; ++round)); do
  for n in "${counts[@]}"; do
    cold_times[$n]+="$(cold "${bin}" "${tree}" /S --jobs "${n}") "
    warm_times[$n]+="$(seconds "${bin}" "${tree}" /S --jobs "${n}") "
  done
done
python3 - "${rounds}" "${counts[@]}" <<PY
import statistics, sys
cold = {$(for n in "${counts[@]}"; do printf '%s: "%s", ' "$n" "${cold_times[$n]}"; done)}
warm = {$(for n in "${counts[@]}"; do printf '%s: "%s", ' "$n" "${warm_times[$n]}"; done)}
for name, table in (("cold", cold), ("warm", warm)):
    medians = {n: statistics.median(map(float, t.split())) for n, t in table.items()}
    for n, m in medians.items():
        print("%s --jobs %-3d %7.2f s  %5.2fx the speed of --jobs 1" % (name, n, m, medians[1] / m))
PY
