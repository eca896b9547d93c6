#!/usr/bin/env bash
# The house rules of the sources (tools/house/check_house.py says which), checked
# on the include graph of a built tree and on the sources.
# Usage: tools/check-house.sh [build folder]   (default: build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
exec python3 "$top/tools/house/check_house.py" --top "$top" --build "${1:-$top/build}"
