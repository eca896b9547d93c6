#!/usr/bin/env bash
# Configures and builds the project. Usage: tools/build.sh [build-dir] [extra cmake args...]
# TOMEL_BUILD_TARGETS="a b ..." builds just those targets (and what they need).
# A build folder that is configured already (it has build.ninja) is configured
# again only when extra cmake arguments are given: the build itself re-runs
# cmake when a CMakeLists.txt or a globbed folder changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
# Compiler-cache hits across clones in other folders (CI clones afresh).
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
read -r -a targets <<<"${TOMEL_BUILD_TARGETS:-}"
cmake --build "$dir" -j"${TOMEL_JOBS:-$(nproc)}" ${targets[@]:+--target "${targets[@]}"}
