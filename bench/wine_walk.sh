#!/usr/bin/env bash
# Times `velmaron TREE /S` of two Windows builds under Wine on a tree of
# 2,221 folders (20 x 10 x 10 below the named one, a file in each), in
# interleaved rounds, and prints the medians, their ratio and the difference
# per folder: what reaching each folder from its parent's handle costs
# against reaching it by its path.
#
#   bash bench/wine_walk.sh BEFORE.exe AFTER.exe [ROUNDS]
#
# Uses the prefix in $WINEPREFIX (default: build/wine-prefix, the one the
# Windows stage of the tests makes), and a fresh temporary tree.
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
export LOCALAPPDATA="Z:${XDG_STATE_HOME//\//\\}"
before=${1:?usage: bench/wine_walk.sh BEFORE.exe AFTER.exe [ROUNDS]}
after=${2:?usage: bench/wine_walk.sh BEFORE.exe AFTER.exe [ROUNDS]}
rounds=${3:-7}
root="$(cd "$(dirname "$0")/.." && pwd)"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;explorer.exe=d"
export LC_ALL=de_DE.UTF-8 TZ=Europe/Berlin
unset DISPLAY WAYLAND_DISPLAY

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch/tree" <<'EOF'
import os, sys
top = sys.argv[1]
for a in range(20):
    for b in range(10):
        for c in range(10):
            leaf = os.path.join(top, "a%02d" % a, "b%d" % b, "c%d" % c)
            os.makedirs(leaf)
            open(os.path.join(leaf, "f"), "w").close()
EOF
folders=$(find "$scratch/tree" -type d | wc -l)
named="Z:${scratch//\//\\}\\tree"

# One server for all rounds, so that a round pays for no server start; it
# ends by itself ten seconds after the last of them.
"$server" -p10 >/dev/null 2>&1 </dev/null || true
"$wine" cmd /c exit </dev/null

time_one() {
  local start end
  start=$(date +%s%N)
  "$wine" "$1" "$named" /S 01.01.2001 >/dev/null 2>&1 </dev/null || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

declare -a tb ta
"$wine" "$before" "$named" /S 01.01.2001 >/dev/null 2>&1 </dev/null || true  # warm the cache
for ((i = 0; i < rounds; i++)); do
  tb+=("$(time_one "$before")")
  ta+=("$(time_one "$after")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mb=$(median "${tb[@]}")
ma=$(median "${ta[@]}")
echo "folders: $folders, rounds: $rounds (median, wall time of the whole run under Wine)"
echo "before: $((mb / 1000)) ms   after: $((ma / 1000)) ms"
awk -v b="$mb" -v a="$ma" -v n="$folders" \
  'BEGIN { printf "after / before: %.2f   difference per folder: %+.1f us\n", a / b, (a - b) / n }'
