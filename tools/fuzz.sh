#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# bounded time (FUZZ_SECONDS per target, 30 by default). Exits non-zero when
# a target finds a crash.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build-fuzz
seconds=${FUZZ_SECONDS:-30}
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DTOMEL_FUZZ=ON -DTOMEL_BUILD_BENCH=OFF >/dev/null
# Every tests/fuzz/<name>_fuzz.cpp is a target; a line "// fuzz-options: ..." in
# it gives its libFuzzer options.
mapfile -t names < <(cd "$top/tests/fuzz" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
targets=("${names[@]/#/tomel_fuzz_}")
cmake --build "$dir" --target "${targets[@]}"

# Seeds: a few small archives made by python's zipfile.
seeds=$dir/fuzz-seeds/zip_reader
mkdir -p "$seeds"
python3 - "$seeds" <<'PY'
import sys, zipfile, os
out = sys.argv[1]
with zipfile.ZipFile(os.path.join(out, "deflated.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a/b.txt", b"chapter " * 40)
    z.writestr("dir/", b"")
with zipfile.ZipFile(os.path.join(out, "stored.zip"), "w", zipfile.ZIP_STORED) as z:
    z.writestr("x.bin", bytes(range(64)))
    z.comment = b"comment"
PY

# Seeds of the JSON readers: a bridge call, one with a member nested past the
# bound, and a service reply with a half pair and a deep entry (the first byte
# of a json_parse input picks its rules).
mkdir -p "$dir/fuzz-seeds/bridge_codec" "$dir/fuzz-seeds/json_parse"
python3 - "$dir/fuzz-seeds" <<'PY'
import sys, os
out = sys.argv[1]
call = b'{"k":"ab","n":"go","m":"call","t":"uznbs","a":[null,null,3.5,true,"x\\ud800"]}'
deep = b'{"k":"","n":"x","m":"call","t":"","a":[],"z":' + b"[" * 1001 + b"]" * 1001 + b"}"
reply = b'{"books":[{"title":"\\ud800\\u0041"},' + b"[" * 40 + b"]" * 40 + b',7 /* [ */]}'
for name, data in (("call", call), ("deep", deep)):
    open(os.path.join(out, "bridge_codec", name), "wb").write(data)
# A raw ED byte before an escape: its bytes and the escape's look like a
# surrogate's form without one in the text.
raw = b'\x3f{"book":"[\xed\\ud326{6[[\xed326\\u0083"}[[[}'
for name, data in (("call", b"\x43" + call), ("reply", b"\x3f" + reply), ("deep", b"\x1f" + deep),
                   ("raw", raw)):
    open(os.path.join(out, "json_parse", name), "wb").write(data)
PY

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Scratch files of the targets stay inside the build folder.
export TMPDIR=$dir/fuzz-tmp
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
cd "$dir"
for name in "${names[@]}"; do
  options=$(sed -n 's|^// fuzz-options: ||p' "$top/tests/fuzz/${name}_fuzz.cpp")
  mkdir -p "$dir/fuzz-corpus/$name"
  extra=()
  [ -d "$dir/fuzz-seeds/$name" ] && extra=("$dir/fuzz-seeds/$name")
  # shellcheck disable=SC2086
  "$dir/tests/fuzz/tomel_fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 $options \
    "$dir/fuzz-corpus/$name" "${extra[@]}"
done
rm -rf "$TMPDIR"
