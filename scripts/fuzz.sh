#!/usr/bin/env bash
# Fuzzes every target in tests/fuzz with libFuzzer, all at once, for the given
# seconds each (default 600). Builds them with clang (installed here if it is
# missing: the normal build does not need it) into build-fuzz/, with
# AddressSanitizer and UndefinedBehaviorSanitizer. Each target starts from its
# seeds in tests/fuzz/corpus/<target>; what it learns goes to
# build-fuzz/corpus/<target>, and any input that crashes it is written to
# build-fuzz/artifacts/<target>/ - copy that file into tests/fuzz/corpus/<target>
# (named crash-...) once it is mended, so the replay test keeps it fixed.
#
# usage: scripts/fuzz.sh [seconds] [target...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
build="$root/build-fuzz"

if ! command -v clang++ >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO="sudo"
  echo "fuzz: installing clang"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends clang || exit 2
fi

# clang 14 cannot emit the function-type check inside coroutines (the timed
# sequences), so that one check of UndefinedBehaviorSanitizer is left out.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_LIBFUZZER=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null || exit 2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tests/fuzz/fuzz_*.cpp; do t=$(basename "$f" .cpp); targets+=("${t#fuzz_}"); done
fi
cmake --build "$build" -j "${ZV_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/zv_fuzz_}" || exit 2

# Inputs found by earlier runs stay where they are; only this run's count.
stamp="$build/fuzz-started"
touch "$stamp"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  # A whole navigation cache file is large; the others are short texts.
  max_len=4096
  [ "$t" = nav_cache ] && max_len=262144
  [ "$t" = store_file ] && max_len=65536
  "$build/zv_fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
    "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1 &
done
wait

failed=0
for t in "${targets[@]}"; do
  runs=$(grep -o "stat::number_of_executed_units: [0-9]*" "$build/fuzz-$t.log" | awk '{print $2}' | tail -n 1)
  found=$(find "$build/artifacts/$t" -type f -newer "$stamp" 2>/dev/null | wc -l)
  echo "fuzz $t: ${runs:-?} executions, $found crashing input(s)$([ "$found" -gt 0 ] && echo " in $build/artifacts/$t")"
  [ "$found" -gt 0 ] && failed=1
done
exit "$failed"
