#!/usr/bin/env bash
# Runs the Windows stage (scripts/ci/50-windows.sh) several times in a row
# (three by default) with a CPU hog of twice the core count alongside
# (stress-ng), as on a laptop busy with other work; stops at the first round
# that fails. For each round it prints the duration, the load average (the
# mean and the highest of the one-minute figure, sampled every 10 s), what the
# Wine harness had to wait for or run again, and pass or fail. The logs stay
# in build/stress-windows/.
#
#   bash scripts/stress-windows-stage.sh [rounds]
#   VELMARON_WINE_TESTS="test_cli test_windows" bash scripts/stress-windows-stage.sh
#                                     (fewer tests per round; see 50-windows.sh)
#
# Needs stress-ng (apt-get install stress-ng) and what the stage needs
# (scripts/ci/10-deps.sh). It loads every core for as long as it runs, so
# other work on the machine slows down meanwhile; CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-3}"
command -v stress-ng >/dev/null || { echo "stress-windows-stage: install stress-ng first" >&2; exit 1; }
hogs=$((2 * $(nproc)))
logs=build/stress-windows
mkdir -p "${logs}"

load1() { cut -d' ' -f1 /proc/loadavg; }

stress-ng --cpu "${hogs}" --timeout 4h --quiet &
hog=$!
sampler=""
cleanup() {
  [[ -z "${sampler}" ]] || kill "${sampler}" 2>/dev/null || true
  kill "${hog}" 2>/dev/null || true
  wait "${hog}" 2>/dev/null || true
}
trap cleanup EXIT
sleep 30  # the hog's load reaches the load average before the first round
echo "stress-windows-stage: stress-ng --cpu ${hogs} on $(nproc) cores; load average $(load1) before round 1;" \
     "tests: ${VELMARON_WINE_TESTS:-all of the stage}"

failed=0
for ((round = 1; round <= rounds; round++)); do
  samples="${logs}/round-${round}.load"
  : >"${samples}"
  (while sleep 10; do load1 >>"${samples}"; done) &
  sampler=$!
  started=$SECONDS
  if bash scripts/ci/50-windows.sh >"${logs}/round-${round}.log" 2>&1; then result=passed; else result=FAILED; failed=1; fi
  kill "${sampler}" 2>/dev/null || true
  wait "${sampler}" 2>/dev/null || true
  sampler=""
  load="$(awk '{ s += $1; if ($1 > m) m = $1 } END { if (NR) printf "mean %.1f, highest %.1f", s / NR, m }' "${samples}")"
  harness="$(grep -h '^wine_prefix: [0-9]* runs' "${logs}/round-${round}.log" | tr '\n' ' ')"
  attrib="$(grep -c '^set_attributes: attempt' "${logs}/round-${round}.log" || true)"
  echo "stress-windows-stage: round ${round}: ${result} in $((SECONDS - started)) s; load average ${load:-not sampled};" \
       "${harness:-no harness figures}; attrib retried ${attrib} times"
  if ((failed)); then
    grep -E '^(FAIL|ERROR):|Error|Traceback' "${logs}/round-${round}.log" | head -n 20 >&2 || true
    echo "stress-windows-stage: round ${round} failed; its log is ${logs}/round-${round}.log" >&2
    exit 1
  fi
done
echo "stress-windows-stage: all ${rounds} rounds passed alongside stress-ng --cpu ${hogs}"
