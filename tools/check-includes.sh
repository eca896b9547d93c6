#!/usr/bin/env bash
# The house rules of the two programs, checked on the sources and the
# reader's link line:
# - nothing in src/reader includes src/app, and nothing in src/app includes
#   src/reader;
# - src/shared, which both programs link, includes neither of them;
# - the main window's features (src/app/<feature>/) reach the window through
#   its host and never include app/ZRTomelWnd.h; the window's own start-up
#   fetch (app/start/MCStaticDomainFetch) is the window's, not a feature;
# - the reader's link line holds no main-program library (tomel_app).
# Usage: tools/check-includes.sh [build folder]   (default: build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
status=0

# Prints the includes of folder $1 that name folder $2 ("app/..." etc.).
includes_of() {
    grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$2/" "$top/src/$1" || true
}

for rule in "reader app" "app reader" "shared app" "shared reader"; do
    set -- $rule
    found="$(includes_of "$1" "$2")"
    if [[ -n "$found" ]]; then
        echo "check-includes: src/$1 includes src/$2:" >&2
        echo "$found" | sed "s#$top/##" >&2
        status=1
    fi
done

found="$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"app/ZRTomelWnd\.h"' \
    "$top"/src/app/*/ | grep -v '/src/app/start/MCStaticDomainFetch\.cpp:' || true)"
if [[ -n "$found" ]]; then
    echo "check-includes: a feature includes the main window (use its host):" >&2
    echo "$found" | sed "s#$top/##" >&2
    status=1
fi

if [[ -f "$build/build.ninja" ]]; then
    line="$(ninja -C "$build" -t commands tomelreader | tail -n 1)"
    if [[ -z "$line" ]]; then
        echo "check-includes: no link line for tomelreader in $build" >&2
        status=1
    elif grep -qE "(^|[/ ])libtomel_app\.a|(^| )-ltomel_app( |$)" <<<"$line"; then
        echo "check-includes: the reader links the main program's library:" >&2
        echo "$line" >&2
        status=1
    fi
else
    echo "check-includes: $build is not a configured build folder" >&2
    status=1
fi

[[ $status -eq 0 ]] && echo "check-includes: the programs keep to their own folders"
exit $status
