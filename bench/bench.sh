#!/usr/bin/env bash
# Times velmaron against find (reading every entry's time once: the floor for
# this job) and a Python walk doing the same job, on a generated tree; then
# peak memory. Usage: bench/bench.sh [build-dir] [tree-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
tree="${2:-/tmp/velmaron-bench-tree}"
source "${root}/bench/setup.sh"

hyperfine --warmup 3 --runs 15 --export-json /tmp/velmaron-bench.json \
  -n "velmaron /S" "${bin} ${tree} /S" \
  -n "velmaron /S /N" "${bin} ${tree} /S /N" \
  -n "find -printf %T@" "find ${tree} -printf '%T@\n'" \
  -n "python os.walk" "python3 ${root}/bench/walk_same_job.py ${tree}"

python3 - <<'PY'
import json
results = {r["command"]: r["mean"] for r in json.load(open("/tmp/velmaron-bench.json"))["results"]}
v, vn, f, p = (results[k] for k in ("velmaron /S", "velmaron /S /N", "find -printf %T@", "python os.walk"))
print(f"velmaron /S     {v*1000:8.1f} ms  {v/f:5.2f} x find   {p/v:5.1f} x faster than Python")
print(f"velmaron /S /N  {vn*1000:8.1f} ms  {vn/f:5.2f} x find")
PY
# Peak resident memory, from GNU time (Debian package "time").
if [[ -x /usr/bin/time ]]; then
  for job in "${bin} ${tree} /S" "${bin} ${tree} /S /N" "${bin} /?" "find ${tree} -printf %T@\n"; do
    kib=$( { /usr/bin/time -f "%M" ${job} >/dev/null; } 2>&1 | tail -n 1)
    printf 'peak memory %-60s %6s KiB\n' "${job#${root}/}" "${kib}"
  done
fi
# System calls per entry (Debian package "strace"): about one per entry, its
# fstatat; a file system without Windows attributes is asked nothing more.
if command -v strace >/dev/null; then
  entries=$(find "${tree}" -mindepth 1 | wc -l)
  strace -c -f -o /tmp/velmaron-bench.strace ${bin} ${tree} /S >/dev/null
  calls=$(awk '/ total$/ {print $4}' /tmp/velmaron-bench.strace)
  fstype=$(stat -f -c %T "${tree}")
  awk -v c="${calls}" -v e="${entries}" -v t="${fstype}" \
    'BEGIN {printf "system calls  velmaron /S: %d for %d entries on %s, %.3f per entry\n", c, e, t, c / e}'
fi
