#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# tools/test.sh [ctest arguments]          e.g. tools/test.sh -R Export -L unit
# tools/test.sh --sanitize [ctest args]    builds in build-asan with ASan and UBSan and runs the unit tests.
# Display tests start an X server of their own (tests/support/DisplayTestMain.cpp).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
jobs=${TOMEL_JOBS:-$(nproc)}
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=$top/build-asan
  "$top/tools/build.sh" "$dir" -DTOMEL_SANITIZE=ON -DTOMEL_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$top/tools/lsan-suppressions.txt
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd "$dir" && ctest -L unit --output-on-failure -j"$jobs" "$@"
  exit
fi
dir=$top/build
"$top/tools/build.sh" "$dir"
cd "$dir"
ctest --output-on-failure -j"$jobs" "$@"
