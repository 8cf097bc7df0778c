#!/usr/bin/env bash
# What the progress line costs: velmaron /S with standard error on a
# pseudo-terminal (util-linux script), with the line and with --quiet, on the
# benchmark tree (a run too short to draw it: only the bookkeeping) and on one
# four times its size (over a second: the line is drawn). Prints the fastest
# run and the mean processor time (user and system) of each, and their
# ratios: on a loaded machine the wall-clock mean says little.
# Usage: bench/progress.sh [build-dir] [tree-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
tree="${2:-/tmp/velmaron-bench-tree}"
source "${root}/bench/setup.sh"
big="${tree}-x4"
[[ -d "${big}" ]] || python3 -c "import sys; sys.path.insert(0, '${root}/bench'); import make_tree; \
make_tree.main('${big}', dirs=8000, files=300000)"

for t in "${tree}" "${big}"; do
  hyperfine --warmup 2 --runs "${RUNS:-30}" --export-json /tmp/velmaron-progress.json \
    -n "line" "script -qefc '${bin} ${t} /S' /dev/null" \
    -n "quiet" "script -qefc '${bin} ${t} /S --quiet' /dev/null" >/dev/null
  python3 - "${t}" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open("/tmp/velmaron-progress.json"))["results"]}
def cpu(name):
    return r[name]["user"] + r[name]["system"]
for label, line, quiet in [("fastest", r["line"]["min"], r["quiet"]["min"]), ("processor", cpu("line"), cpu("quiet"))]:
    print(f"{sys.argv[1]}: {label:9} with the line {line*1000:8.1f} ms, --quiet {quiet*1000:8.1f} ms, "
          f"cost {100*(line/quiet-1):+.2f}%")
PY
done
