#!/usr/bin/env bash
# Builds velmaron (Release) into build/ and runs it with the given arguments.
# On a fresh Debian machine it first installs the compiler and CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v cmake >/dev/null || ! command -v g++ >/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "velmaron: cmake and g++ are needed: sudo apt-get install cmake g++" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends cmake g++ make >/dev/null
fi
# The configure step's words are shown only when it fails; the build's
# progress goes to standard error as it happens (a first build takes minutes),
# so that standard output holds only what velmaron writes.
log="$(mktemp)"
trap 'rm -f "${log}"' EXIT
echo "velmaron: configuring the build in ${root}/build" >&2
if ! cmake -S "${root}" -B "${root}/build" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >"${log}" 2>&1; then
  cat "${log}" >&2
  exit 1
fi
echo "velmaron: building (only what changed since the last run)" >&2
cmake --build "${root}/build" --target velmaron -j"$(nproc)" >&2
"${root}/build/velmaron" "$@"
