#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# tools/test.sh [ctest arguments]          e.g. tools/test.sh -R Export -L unit
# tools/test.sh --sanitize [ctest args]    builds in build-asan with ASan and UBSan and runs the sanitized
#                                         programs closed while they work, the whole journey, then the
#                                         unit tests.
# tools/test.sh --tsan <program> [gtest args]
#                                         builds the test program in build-tsan with ThreadSanitizer
#                                         and runs it (a report ends it with status 66).
# Display tests start an X server of their own (tests/support/DisplayTestMain.cpp); at most one
# per two cores runs at a time (TOMEL_DISPLAY_SLOTS overrides).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
jobs=${TOMEL_JOBS:-$(nproc)}
# The tests call the tools that deps.sh installs (python3, sqlite3, epubcheck, xdotool, ...):
# the system's own come first, ahead of version-manager shims that start a shell and a second
# interpreter on every call.
export PATH="/usr/bin:/bin:$PATH"
# Runs ctest in the build folder (the current one) with the slots of the "displays" resource,
# which display tests take one each.
ctest_run() {
  local slots=${TOMEL_DISPLAY_SLOTS:-$((jobs / 2 > 0 ? jobs / 2 : 1))}
  printf '{"version":{"major":1,"minor":0},"local":[{"displays":[{"id":"0","slots":%d}]}]}\n' \
    "$slots" >ctest-resources.json
  ctest --resource-spec-file ctest-resources.json --output-on-failure "$@"
}
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=$top/build-asan
  # Only what this step runs: the programs' close and journey tests (which
  # bring the programs and the services they start) and the unit tests.
  TOMEL_BUILD_TARGETS="tomel_app_closing_display_tests tomel_e2e_tests tomel_tests_unit" \
    "$top/tools/build.sh" "$dir" -DTOMEL_SANITIZE=ON -DTOMEL_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$top/tools/lsan-suppressions.txt
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$top/tools/ubsan-suppressions.txt
  cd "$dir"
  # The sanitized programs themselves: closed while they work, and the whole
  # journey of a new user (each on an X server of its own).
  ctest_run -R '^(ProgramCloseTest|JourneyTest)\.'
  ctest_run -L unit -j"$jobs" "$@"
  exit
fi
if [ "${1:-}" = "--tsan" ]; then
  target=${2:?"usage: tools/test.sh --tsan <test program> [gtest arguments]"}
  shift 2
  dir=$top/build-tsan
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOMEL_SANITIZE=thread \
    -DTOMEL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" --target "$target"
  program=$(find "$dir/tests" -name "$target" -type f -perm -u+x | head -n 1)
  export TSAN_OPTIONS="suppressions=$top/tools/tsan-suppressions.txt halt_on_error=1 exitcode=66"
  exec "$program" "$@"
fi
dir=$top/build
"$top/tools/build.sh" "$dir"
cd "$dir"
if [ $# -eq 0 ]; then
  # The journey drives both programs with real input: it runs alone, after
  # the rest, so that no other test loads the machine under it.
  status=0
  ctest_run -j"$jobs" -LE e2e || status=$?
  ctest_run -L e2e || status=$?
  exit "$status"
fi
ctest_run -j"$jobs" "$@"
