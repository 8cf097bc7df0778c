#!/usr/bin/env bash
# What a listing (/S /L) costs now against an earlier build, on warm trees:
# the benchmark tree (about 2,000 directories, 75,000 files) and one of
# directories mostly (50,000 directories, 50,000 files), where what the
# listing asks of each directory weighs most. Both builds must list the same
# lines; the mean wall and processor times of each, and new/old, are printed.
# Usage: bench/preview_cost.sh <old velmaron> <new velmaron> [tree-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
tree="${3:-/tmp/velmaron-bench-tree}"
command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine" >&2; exit 1; }
[[ -d "${tree}" ]] || python3 "${root}/bench/make_tree.py" "${tree}"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
python3 "${root}/bench/make_tree.py" "${work}/dirs" 50000 50000 >/dev/null
export TZ=UTC LC_ALL=C

for top in "${tree}" "${work}/dirs"; do
  for side in old new; do
    bin="${old}"; [[ "${side}" == new ]] && bin="${new}"
    "${bin}" "${top}" /S /L >"${work}/${side}.out" 2>"${work}/${side}.err" || true
  done
  cmp -s "${work}/old.out" "${work}/new.out" && cmp -s "${work}/old.err" "${work}/new.err" ||
    echo "the listings of ${top} differ"
  for jobs in 1 4; do
    hyperfine --warmup 3 --runs 20 -N -i --export-json "${work}/t.json" \
      -n old "${old} ${top} /S /L --jobs ${jobs}" -n new "${new} ${top} /S /L --jobs ${jobs}" >/dev/null 2>&1
    python3 - "${work}/t.json" "${top##*/}" "${jobs}" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
wall = {k: v["mean"] for k, v in r.items()}
cpu = {k: v["user"] + v["system"] for k, v in r.items()}
print("%-22s --jobs %s  wall old %7.1f ms new %7.1f ms new/old %.3f (+-%.3f)   cpu new/old %.3f" % (
    sys.argv[2], sys.argv[3], wall["old"] * 1e3, wall["new"] * 1e3, wall["new"] / wall["old"],
    (r["new"]["stddev"] / r["new"]["mean"] + r["old"]["stddev"] / r["old"]["mean"]) * wall["new"] / wall["old"],
    cpu["new"] / cpu["old"]))
PY
  done
done
