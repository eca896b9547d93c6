#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program. The fixture
# novel sites are served on 127.0.0.1:18080 while it runs; the program folder
# carries the template database whose site rules point at them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
"$top/tools/build.sh" "$top/build"
if [ -x "$top/build/src/app/tomel" ]; then
  "$top/build/tools/fixture-server/fixture-server" --port 18080 &
  server=$!
  trap 'kill $server 2>/dev/null || true' EXIT
  "$top/build/src/app/tomel" "$@"
  exit
fi
echo "The main program is not built yet. Built so far:"
( cd "$top/build" && find src tools -name '*.a' -o \( -type f -perm -u+x \( -name 'tomel*' -o -name 'fixture-server' \) \) ) | sort
