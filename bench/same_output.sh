#!/usr/bin/env bash
# Two builds of the program on the same trees: whether each command line gives
# the same standard output, standard error and exit status, byte for byte, and
# leaves the same times; then the processor time of /S on the benchmark tree,
# the second build's over the first's. For a change meant to alter nothing.
# Usage: bench/same_output.sh <old velmaron> <new velmaron> [tree-dir]
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
tree="${3:-/tmp/velmaron-bench-tree}"
[[ -d "${tree}" ]] || python3 "${root}/bench/make_tree.py" "${tree}"
export TZ=Europe/Berlin LC_ALL=de_DE.UTF-8
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

# A small tree of the cases the printers word: a directory without visible
# entries, names with a line end, an escape or a leading "=", a repeated hour.
edge="${work}/edge"
mkdir -p "${edge}/inner" "${edge}/empty" "${edge}/a"$'\n'"b" "${edge}/"$'\e[2J' "${edge}/=x"
touch -d '2020-03-04 05:06:07' "${edge}/inner/f" "${edge}/a"$'\n'"b/f" "${edge}/=x/f"
touch -d '2026-10-25 02:30:00 CEST' "${edge}/"$'\e[2J'"/f"
touch -d '2019-01-01' "${edge}/top.txt"

runs=(
  "/S" "/S /N" "/S /L" "/L" "/S /L /N" "/S --jobs 1" "/S --jobs 4" "/S /L --jobs 3"
  "31.12.2007 13:00:02 /S" "/S /L 25.10.2026 02:30:00" "/S nonsense" "/S --quite" "/S --jobs 0" ""
)
differ=0
for top in "${tree}" "${edge}"; do
  for args in "${runs[@]}"; do
    for side in old new; do
      rm -rf "${work}/${side}" && mkdir "${work}/${side}"
      cp -a "${top}" "${work}/${side}/t"
      bin="${old}"; [[ "${side}" == new ]] && bin="${new}"
      # shellcheck disable=SC2086
      status=0
      (cd "${work}/${side}" && exec "${bin}" t ${args} </dev/null >"${work}/${side}.out" 2>"${work}/${side}.err") || status=$?
      echo "${status}" >"${work}/${side}.status"
      (cd "${work}/${side}/t" && find . -type d -printf '%P %T@\n' | sort) >"${work}/${side}.times"
    done
    for part in out err status times; do
      if ! cmp -s "${work}/old.${part}" "${work}/new.${part}"; then
        echo "differ: ${top##*/} '${args}' (${part})"; diff "${work}/old.${part}" "${work}/new.${part}" | head -n 4
        differ=$((differ + 1))
      fi
    done
  done
done
echo "command lines compared: $(( ${#runs[@]} * 2 )), differences: ${differ}"

# Processor time (user + system) of /S on the benchmark tree, interleaved.
hyperfine --warmup 2 --runs 15 -N --export-json "${work}/cpu.json" \
  -n old "${old} ${tree} /S" -n new "${new} ${tree} /S" >/dev/null
python3 - "${work}/cpu.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
cpu = {k: v["user"] + v["system"] for k, v in r.items()}
print("processor time /S: old %.3f s, new %.3f s, new/old %.3f" % (cpu["old"], cpu["new"], cpu["new"] / cpu["old"]))
print("wall time /S: old %.3f s, new %.3f s, new/old %.3f" % (r["old"]["mean"], r["new"]["mean"], r["new"]["mean"] / r["old"]["mean"]))
PY
exit $((differ > 0))
