#!/usr/bin/env bash
# Installs what is missing, builds what it runs, and starts the main program. The fixture
# novel sites are served on 127.0.0.1:18080 while it runs (the template
# database beside the program carries their rules), and the stand-in of the
# web service on 127.0.0.1 with the settings that point the program at it,
# holding a demonstration account whose name and password it prints.
# Everything started here stops when the program ends; the stand-in keeps the
# accounts' shelves and reading in a file of the user's state folder, so the
# next run goes on from where this one ended.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
# Only what is run here: the two programs (the main one brings the reader, the
# template database and the resource pack), the fixture sites and the
# stand-in service, not the tests and benchmarks.
TOMEL_BUILD_TARGETS="tomel tomelreader fixture-server standin-service" \
  "$top/tools/build.sh" "$top/build"
program="$top/build/bin/tomel"
if [ ! -x "$program" ]; then
  echo "The main program is not built yet. Built so far:"
  ( cd "$top/build" && find bin src tools -name '*.a' -o \( -type f -perm -u+x \( -name 'tomel*' -o -name 'fixture-server' \) \) ) | sort
  exit 1
fi

pids=()
state=
# Stops what was started and removes the stand-in's folder (its database and
# the test CA with its private key).
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$state" ]; then rm -rf -- "$state"; fi
}
trap stop_all EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

"$top/build/tools/fixture-server/fixture-server" --port 18080 &
pids+=($!)
# The stand-in service prints the settings to use, one NAME=value a line,
# then "ready".
standin="$top/build/tools/standin-service/standin-service"
if [ -x "$standin" ]; then
  state=$(mktemp -d "${TMPDIR:-/tmp}/tomel-standin.XXXXXX")
  kept="${XDG_STATE_HOME:-$HOME/.local/state}/tomel"
  mkdir -p "$kept"
  "$standin" --folder "$state" --demo --state "$kept/standin-accounts.json" \
    >"$state/settings.txt" &
  pids+=($!)
  for _ in $(seq 1 100); do
    grep -qx ready "$state/settings.txt" 2>/dev/null && break
    sleep 0.1
  done
  while IFS= read -r line; do
    case "$line" in
      [A-Z_]*=*) export "${line?}" ;;
      "Demo account:"*) echo "Stand-in service: $line" ;;
    esac
  done <"$state/settings.txt"
fi

export GDK_BACKEND=${GDK_BACKEND:-x11}
set +e
"$program" "$@"
status=$?
set -e
exit "$status"
