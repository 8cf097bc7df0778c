# Sourced by the bench scripts: the Release build in ${build} and the
# benchmark tree in ${tree}, made when missing; sets bin, TZ and LC_ALL.
command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine" >&2; exit 1; }
if [[ ! -x "${build}/velmaron" ]]; then
  cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=Release -DVELMARON_TESTS=OFF >/dev/null
  cmake --build "${build}" --target velmaron -j"$(nproc)" >/dev/null
fi
[[ -d "${tree}" ]] || python3 "${root}/bench/make_tree.py" "${tree}"
bin="${build}/velmaron"
export TZ=UTC LC_ALL=C
# Every run that sets times keeps a journal: the benchmarks' go to a folder
# of their own, bounded like any state folder, never to the user's.
export XDG_STATE_HOME="${VELMARON_BENCH_STATE:-/tmp/velmaron-bench-state}"
