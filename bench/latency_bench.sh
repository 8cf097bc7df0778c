#!/usr/bin/env bash
# The walk on a file system where every call waits: a FUSE pass-through
# (tests/fuse) that holds each request for a fixed delay and serves requests
# concurrently, as a network share does, over a tree of 20,000 entries in 550
# directories. For delays of 0, 200 us and 1 ms it prints the time of
# velmaron /S (its default thread count on a FUSE mount), of velmaron /S
# --jobs 1 (one thread), of find reading every entry's time, and of
# fdfind -j 64 listing the same tree when fd-find is installed; the ratios
# between them, and peak memory. After one untimed walk of the mount, each
# is timed VELMARON_BENCH_ROUNDS times (3), the rounds interleaved, and the
# median counts.
#
#   bash bench/latency_bench.sh [build-dir] [tree-dir]
#
# VELMARON_BENCH_BASELINE=/path/to/velmaron adds another build's /S beside
# this one's and prints their ratio (a change measured before and after);
# VELMARON_BENCH_QUICK=1 leaves out the slow one-thread walkers (--jobs 1, find).
#
# Needs: libfuse3-dev, pkg-config, fuse3 (fusermount3), GNU time (Debian
# packages), and a machine that lets this user mount FUSE file systems.
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench-latency}"
tree="${2:-/tmp/velmaron-latency-tree}"
delays_us=(${VELMARON_BENCH_DELAYS_US:-0 200 1000})

if [[ ! -x "${build}/velmaron" || ! -x "${build}/tests/fuse/velmaron_fuse_passthrough" ]]; then
  cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=ON >/dev/null
  cmake --build "${build}" --target velmaron velmaron_fuse_passthrough -j"$(nproc)" >/dev/null
fi
bin="${build}/velmaron"
passthrough="${build}/tests/fuse/velmaron_fuse_passthrough"
[[ -x "${passthrough}" ]] || { echo "latency_bench: no pass-through built (install libfuse3-dev pkg-config)" >&2; exit 1; }
if [[ ! -d "${tree}" ]]; then
  python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import make_tree; make_tree.main(sys.argv[2], 550, 19450)' \
    "${root}/bench" "${tree}"
fi
export TZ=UTC LC_ALL=C
work="$(mktemp -d)"
mount_point="${work}/mnt"
mkdir "${mount_point}"
cleanup() {
  fusermount3 -u "${mount_point}" 2>/dev/null || fusermount3 -u -z "${mount_point}" 2>/dev/null || true
  rm -rf "${work}" 2>/dev/null || true
}
trap cleanup EXIT

# Seconds and peak KiB of one run, its output thrown away; the status is the
# walker's own (1 where a directory has no time to take), not the script's.
measure() {
  /usr/bin/time -o "${work}/time" -f "%e %M" "$@" >/dev/null 2>"${work}/stderr" || true
  tail -n 1 "${work}/time" 2>/dev/null || { echo "latency_bench: $1 gave no time:" >&2; tail -n 3 "${work}/stderr" >&2; echo "0 0"; }
}

ratio() { python3 -c "import sys; a, b = map(float, sys.argv[1:]); print('%.1f' % (a / b if b > 0 else float('inf')))" "$1" "$2"; }

rounds="${VELMARON_BENCH_ROUNDS:-3}"
median() { python3 -c "import statistics, sys; print(statistics.median(map(float, sys.argv[1:])))" "$@"; }

printf '%-8s %-24s %9s %10s   (median of %s rounds)\n' "delay" "walker" "seconds" "peak KiB" "${rounds}"
for delay in "${delays_us[@]}"; do
  # No attribute or entry cache in the kernel: every call is a round trip,
  # as on a share whose contents others change.
  "${passthrough}" --delay-us="${delay}" "${tree}" "${mount_point}" \
    -o entry_timeout=0,attr_timeout=0,negative_timeout=0,max_threads=64
  # One walk untimed, so that no walker pays for the pass-through's first
  # look at the tree and its threads starting.
  find "${mount_point}" >/dev/null
  declare -A runs=() kibs=() secs=()
  walkers=("velmaron /S")
  [[ -n "${VELMARON_BENCH_BASELINE:-}" ]] && walkers+=("baseline /S")
  [[ -z "${VELMARON_BENCH_QUICK:-}" ]] && walkers+=("velmaron /S --jobs 1" "find -printf %T@")
  command -v fdfind >/dev/null && walkers+=("fdfind -j 64 (list)")
  command_of() {
    case "$1" in
      "velmaron /S") echo "${bin} ${mount_point} /S" ;;
      "baseline /S") echo "${VELMARON_BENCH_BASELINE} ${mount_point} /S" ;;
      "velmaron /S --jobs 1") echo "${bin} ${mount_point} /S --jobs 1" ;;
      "find -printf %T@") echo "find ${mount_point} -printf %T@\n" ;;
      "fdfind -j 64 (list)") echo "fdfind -j 64 -H -I . ${mount_point}" ;;
    esac
  }
  # Rounds interleaved, so that a slower moment of the machine hits all of them.
  for ((round = 0; round < rounds; ++round)); do
    for name in "${walkers[@]}"; do
      read -r s kib < <(measure $(command_of "${name}"))
      runs["${name}"]+=" ${s}"
      kibs["${name}"]="${kib}"
    done
  done
  for name in "${walkers[@]}"; do
    secs["${name}"]="$(median ${runs["${name}"]})"
    printf '%-8s %-24s %9s %10s   (%s)\n' "${delay}us" "${name}" "${secs["${name}"]}" "${kibs["${name}"]}" "${runs["${name}"]# }"
  done
  printf '%-8s velmaron /S' "${delay}us"
  if [[ -n "${secs["baseline /S"]:-}" ]]; then
    printf ' takes %s of the baseline'"'"'s time;' \
      "$(python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) / float(sys.argv[2])))" \
         "${secs["velmaron /S"]}" "${secs["baseline /S"]}")"
  fi
  if [[ -n "${secs["velmaron /S --jobs 1"]:-}" ]]; then
    printf ' is %sx faster than --jobs 1, %sx faster than find' \
      "$(ratio "${secs["velmaron /S --jobs 1"]}" "${secs["velmaron /S"]}")" \
      "$(ratio "${secs["find -printf %T@"]}" "${secs["velmaron /S"]}")"
  fi
  if [[ -n "${secs["fdfind -j 64 (list)"]:-}" ]]; then
    printf ', %sx faster than fdfind -j 64' "$(ratio "${secs["fdfind -j 64 (list)"]}" "${secs["velmaron /S"]}")"
  fi
  printf '\n'
  unset runs kibs secs
  fusermount3 -u "${mount_point}"
done
