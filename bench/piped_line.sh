#!/usr/bin/env bash
# Times "velmaron DIR /P" on an 8 MiB line (a date, then blanks) from a file
# and from a pipe, against cat reading the same bytes: taking exactly one line
# (seek back on a file, peek on a pipe) should cost little over the plain read.
# Usage: bench/piped_line.sh [build-dir]
set -euo pipefail
# The runs' journals go to a folder of the benchmark's own, never the user's.
XDG_STATE_HOME="$(mktemp -d)"
export XDG_STATE_HOME
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/bench}"
command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine" >&2; exit 1; }

if [[ ! -x "${build}/velmaron" ]]; then
  cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >/dev/null
  cmake --build "${build}" --target velmaron -j"$(nproc)" >/dev/null
fi
bin="${build}/velmaron"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
mkdir "${work}/d"
python3 -c "import sys; sys.stdout.buffer.write(b'12.11.2008' + b' ' * ((8 << 20) - 10) + b'\n' + b'line 2\n')" \
  > "${work}/line"
export TZ=UTC LC_ALL=de_DE.UTF-8

hyperfine --warmup 2 --runs 10 \
  -n "/P from a file" "${bin} ${work}/d /P < ${work}/line" \
  -n "/P from a pipe" "cat ${work}/line | ${bin} ${work}/d /P" \
  -n "cat from a pipe (floor)" "cat ${work}/line | cat >/dev/null"
