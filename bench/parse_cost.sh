#!/usr/bin/env bash
# Microseconds per reading of a timestamp: the typed form and the locale's own
# "%x %X", in locales that write numbers only, names, words, own digits and
# zones. Usage: bench/parse_cost.sh [build-dir]
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >/dev/null
cmake --build "${build}" --target velmaron_parse_cost -j"$(nproc)" >/dev/null
TZ=UTC "${build}/bench/velmaron_parse_cost" C de_DE.UTF-8 en_US.UTF-8 ja_JP.UTF-8 ko_KR.UTF-8 nb_NO.UTF-8 ar_EG.UTF-8 \
  fa_IR lzh_TW my_MM
