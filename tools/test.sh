#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# tools/test.sh --sanitize   builds in build-asan with ASan and UBSan and runs the unit tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
jobs=$(nproc)
if [ "${1:-}" = "--sanitize" ]; then
  dir=$top/build-asan
  "$top/tools/build.sh" "$dir" -DTOMEL_SANITIZE=ON -DTOMEL_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$top/tools/lsan-suppressions.txt
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd "$dir" && ctest -L unit --output-on-failure -j"$jobs"
  exit
fi
dir=$top/build
"$top/tools/build.sh" "$dir"
cd "$dir"
# Display tests need an X server; one Xvfb serves the whole run.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$jobs"
