#!/usr/bin/env bash
# Brings folders of the tree to the code style written down in .clang-tidy, then lays them out
# with clang-format. Re-running it is harmless: a merge conflict in a styled file is resolved by
# taking the other side and running this again.
#
#   tools/tidy-fix.sh [-p build-dir] [-x excluded-folder]... folder...
#
# Steps, each limited to the files below the named folders (and not below an excluded one):
#   1. an `m_` prefix on a member becomes the trailing underscore (m_name -> name_);
#   2. clang-tidy fixes braces and the names of private and protected data members;
#   3. clang-format lays the files out.
# The build folder must have been configured (it holds compile_commands.json); build it after.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=$top/build
excluded=()
while getopts "p:x:" opt; do
    case $opt in
        p) build=$(cd "$OPTARG" && pwd) ;;
        x) excluded+=("${OPTARG%/}/") ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-p build-dir] [-x folder]... folder..." >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 1; }

folders=()
for f in "$@"; do folders+=("${f%/}/"); done

# Files git tracks below the folders, minus the excluded ones.
mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E '\.(cpp|h|c)$' | while read -r f; do
    keep=1
    for x in "${excluded[@]}"; do [[ $f == "$x"* ]] && keep=0; done
    [ $keep = 1 ] && echo "$f"
done)
[ ${#files[@]} -gt 0 ] || { echo "no C++ files below $*" >&2; exit 1; }

# 1. m_name -> name_ (only identifiers that start with m_ and a letter).
sed -i -E 's/\bm_([A-Za-z][A-Za-z0-9]*)\b/\1_/g' "${files[@]}"

# 2. clang-tidy over the translation units below the folders; fixes in headers are limited
# to the same folders.
# Joins its arguments into one regular-expression alternation, each taken literally.
alt() {
    local IFS='|'
    printf '%s\n' "$*" | sed -E 's/[]*.^$()+?{}\[]/\\&/g'
}
quoted=()
for f in "${folders[@]}"; do quoted+=("$top/$f"); done
include="^($(alt "${quoted[@]}"))"
units=()
for f in "${files[@]}"; do [[ $f == *.cpp || $f == *.c ]] && units+=("$top/$f"); done
if [ ${#excluded[@]} -gt 0 ]; then
    xq=()
    for x in "${excluded[@]}"; do xq+=("$top/$x"); done
    # clang-tidy's header filter has no negation: an excluded folder is left out by listing the
    # headers it may fix one by one.
    headers=()
    for f in "${files[@]}"; do [[ $f == *.h ]] && headers+=("$top/$f"); done
    include="^($(alt "${headers[@]}"))\$"
fi
if [ ${#units[@]} -gt 0 ]; then
    # run-clang-tidy takes regular expressions for the files: one anchored alternative per unit.
    unitRegex="^($(alt "${units[@]}"))\$"
    run-clang-tidy -p "$build" -quiet -fix -j "${TIDY_JOBS:-4}" -header-filter="$include" \
        "$unitRegex" >"$build/tidy-fix.log" 2>&1 || true
    grep -E 'warning:|error:' "$build/tidy-fix.log" | grep -v 'note:' | sort -u |
        grep -vE 'readability-(braces-around-statements|identifier-naming)\]' | head -20 || true
fi

# 3. Layout.
clang-format -i "${files[@]}"
echo "styled ${#files[@]} files below $*"
