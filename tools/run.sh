#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
"$top/tools/build.sh" "$top/build"
if [ -x "$top/build/src/app/tomel" ]; then
  exec "$top/build/src/app/tomel" "$@"
fi
echo "The main program is not built yet. Built so far:"
( cd "$top/build" && find src tools -name '*.a' -o \( -type f -perm -u+x -name 'tomel*' \) ) | sort
