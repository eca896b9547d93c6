#!/usr/bin/env bash
# Configures and builds the project. Usage: tools/build.sh [build-dir] [extra cmake args...]
# TOMEL_BUILD_TARGETS="a b ..." builds just those targets (and what they need).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
# Compiler-cache hits across clones in other folders (CI clones afresh).
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
read -r -a targets <<<"${TOMEL_BUILD_TARGETS:-}"
cmake --build "$dir" -j"${TOMEL_JOBS:-$(nproc)}" ${targets[@]:+--target "${targets[@]}"}
