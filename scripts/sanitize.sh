#!/usr/bin/env bash
# Builds the game with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/, then runs every unit test and the headless autoplay of every
# mission on seeds 1-3. Any sanitizer report fails the run. Leaks that live
# inside system libraries (D-Bus, the GL driver) are suppressed by
# scripts/sanitize/lsan.supp, each with the reason beside it.
#
# usage: scripts/sanitize.sh [--tests | --autoplay] [missions...]
#   --tests: the unit tests only; --autoplay: the missions only (default: both,
#   missions 1 to 10). One part may run while the other does: each keeps its
#   own logs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
logs="$build/sanitize-logs"
run_tests=1 run_autoplay=1
case "${1:-}" in
  --tests) run_autoplay=0; shift ;;
  --autoplay) run_tests=0; shift ;;
esac
missions=${*:-1 2 3 4 5 6 7 8 9 10}
jobs=${ZV_SANITIZE_JOBS:-$(nproc)}

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Every program of this build keeps the GL driver loaded to the end (see
# scripts/sanitize/keep_loaded.cpp), so the driver's own leaks are named.
mkdir -p "$build"
keep="$build/keep_loaded.o"
# (Made again only when changed: a new object relinks every program.)
if [ ! "$keep" -nt "$root/scripts/sanitize/keep_loaded.cpp" ]; then
  "${CXX:-c++}" -std=c++20 -O1 -fPIC -c "$root/scripts/sanitize/keep_loaded.cpp" -o "$keep" || exit 2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined $keep" >/dev/null || exit 2
cmake --build "$build" -j "$jobs" || exit 2

# The GL stack as this machine has it: the vendor-neutral front ends, Mesa's
# GLX and EGL back ends and its DRI drivers (which one a window uses is known
# only at run time, so each that exists is kept).
keep_list=""
for lib in libGL.so.1 libGLX.so.0 libEGL.so.1 libGLdispatch.so.0 libGLX_mesa.so.0 libEGL_mesa.so.0 libglapi.so.0; do
  path=$(ldconfig -p 2>/dev/null | awk -v l="$lib" '$1 == l { print $NF; exit }')
  [ -n "$path" ] && keep_list="$keep_list:$path"
done
arch=$("${CXX:-c++}" -print-multiarch 2>/dev/null)
for dri in ${arch:+/usr/lib/$arch/dri/swrast_dri.so} /usr/lib/dri/swrast_dri.so /usr/lib64/dri/swrast_dri.so; do
  [ -f "$dri" ] && keep_list="$keep_list:$dri"
done
export ZV_KEEP_LOADED="${keep_list#:}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"

mkdir -p "$logs"
# A report is a report whatever the exit code says.
reported() { grep -lE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$@" 2>/dev/null; }
failed=0

if [ "$run_tests" -eq 1 ]; then
  echo "== unit tests"
  # The longest mission tests take five minutes in the normal build and many
  # times that here.
  (cd "$build" && ctest -j "$jobs" --timeout 3600 --output-on-failure >"$logs/ctest.txt" 2>&1)
  ctest_rc=$?
  tail -n 3 "$logs/ctest.txt"
  # ctest keeps the output of failing tests only; reports there fail the run too.
  if reported "$logs/ctest.txt" >/dev/null || [ "$ctest_rc" -ne 0 ]; then
    echo "sanitize: unit tests failed or reported (see $logs/ctest.txt)"; failed=1
  fi
fi

if [ "$run_autoplay" -eq 1 ]; then
  echo "== autoplay: missions $missions, seeds 1-3"
  rm -f "$logs"/mission*-seed*.txt
  bin="$build/zarvenko"
  run_one() {
    local m=$1 s=$2 log="$logs/mission$1-seed$2.txt" data
    data=$(mktemp -d)
    "$bin" --headless --mission "$m" --autoplay --seed "$s" --data-dir "$data" >"$log" 2>&1
    echo "exit $?" >>"$log"
    rm -rf "$data"
  }
  export -f run_one; export bin logs
  for m in $missions; do for s in 1 2 3; do echo "$m $s"; done; done |
    xargs -P "$jobs" -n 2 bash -c 'run_one "$0" "$1"'

  for m in $missions; do for s in 1 2 3; do
    log="$logs/mission$m-seed$s.txt"
    line=$(grep -E "^Mission " "$log" | tail -n 1)
    if grep -qiE "autoplay (is )?(not supported|unsupported)" "$log"; then
      echo "m$m seed $s: skipped (the bot cannot play this mission yet)"
    elif reported "$log" >/dev/null; then
      echo "m$m seed $s: SANITIZER REPORT (see $log)"; failed=1
    elif [ -z "$line" ]; then
      echo "m$m seed $s: no result line ($(tail -n 1 "$log")), see $log"; failed=1
    else
      echo "m$m seed $s: $line"
    fi
  done; done
fi

[ "$failed" -eq 0 ] && echo "sanitize: clean" || echo "sanitize: FAILED"
exit "$failed"
