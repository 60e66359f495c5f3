#!/usr/bin/env bash
# Builds the game for 64-bit ARM Linux with Debian's cross compilers and runs
# it under the user-mode emulator: the headless unit tests, then the bot on
# two missions, whose outcomes must be the same as the host build's for the
# same seeds (the times too, where the arithmetic allows; see the end).
#
#   bash scripts/check-arm64.sh            # install what is missing, build, test
#   ZV_ARM64_MISSIONS="1 4" ZV_ARM64_SEEDS="1 2" ZV_ARM64_JOBS=2 bash scripts/check-arm64.sh
#
# Builds into build-arm64/ (the host build stays in build/). Needs root (or
# sudo) the first time, to add the arm64 architecture and install packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-arm64"
host="$root/build"
missions=${ZV_ARM64_MISSIONS:-"1 8"}
seeds=${ZV_ARM64_SEEDS:-"1 2 3"}

say() { echo "check-arm64: $*"; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; fi
fi

# --- packages -----------------------------------------------------------------
# Host tools: the cross compiler and the emulator.
HOST_PACKAGES=(g++-aarch64-linux-gnu qemu-user cmake ninja-build pkg-config)
# The arm64 side of every library we link. libglm-dev is architecture-free
# (headers only) and serves both builds; the benchmark library is left out,
# benchmarks are not run here.
ARM64_PACKAGES=(libc6-dev:arm64 libstdc++-12-dev:arm64
  libsdl2-dev:arm64 libepoxy-dev:arm64 libbullet-dev:arm64 librecast-dev:arm64
  libimgui-dev:arm64 libstb-dev:arm64 libsqlite3-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libglm-dev)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${HOST_PACKAGES[@]}" "${ARM64_PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
    say "missing packages and no root or sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    say "adding the arm64 architecture (Debian multiarch)"
    $SUDO dpkg --add-architecture arm64
  fi
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- build --------------------------------------------------------------------
say "configuring $out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DZV_BUILD_SHARED_GAME=ON >/dev/null
say "building (this is a cross build; it takes a while)"
cmake --build "$out" -j "$(nproc)"
file "$out/zarvenko" | sed 's/^/check-arm64: /'

if [ -f "$out/libmain.so" ]; then
  say "shared game library: $(file -b "$out/libmain.so" | cut -d, -f1-2)"
fi

# The emulator loads the program with the multiarch loader and libc (the
# same glibc build: libc6-dev:arm64 above brings libc6:arm64). -L is only for
# a machine without them: it would prefer the cross packages' loader, which
# lags the multiarch libc, and with the two mismatched every pthread_create
# spins for ever.
if [ -e /lib/ld-linux-aarch64.so.1 ]; then
  QEMU=(qemu-aarch64)
else
  QEMU=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
fi
# Emulated runs are CPU-heavy: at most this many at once.
jobs_max=${ZV_ARM64_JOBS:-4}
throttle() { while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done; }

# --- headless unit tests ---------------------------------------------------------
# Each suite's executable runs whole under the emulator, a few suites side by
# side (one emulator start per suite instead of one per test). Not run here: the
# window and GL tests (they need an X server and an arm64 GL driver), and the
# tests that start the game binary as a child process (they skip on their own
# without ZV_BINARY; running an arm64 child needs the kernel's binfmt hook,
# which a plain container lacks). The host build runs those.
no_window='-GlContexts*:WindowTest*:WindowEvents*:EsPicture*:AudioDevice.Window*'
suite_timeout=${ZV_ARM64_SUITE_TIMEOUT:-3600}
say "running the headless unit tests under qemu-aarch64 ($jobs_max at once, each suite at most ${suite_timeout} s)"
rm -f "$out"/zv_test_*.log
for exe in "$out"/zv_test_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  throttle
  (rc=0
   cd "$out" && timeout "$suite_timeout" "${QEMU[@]}" "$exe" --gtest_filter="$no_window" --gtest_brief=1 \
     >"$out/$name.log" 2>&1 || rc=$?
   echo "exit $rc" >>"$out/$name.log") &
done
wait
ctest_rc=0
for log in "$out"/zv_test_*.log; do
  name=$(basename "$log" .log)
  result=$(grep -hE '^\[  (PASSED|FAILED|SKIPPED) ' "$log" | tr -s ' ' | tr '\n' ' ' || true)
  code=$(tail -1 "$log")
  [ "$code" = "exit 0" ] || ctest_rc=1
  [ "$code" = "exit 124" ] && result="$result(did not finish in ${suite_timeout} s)"
  say "  $name: ${result:-no summary} [$code]"
done

# The shared game library: linked for arm64, exports SDL_main, needs nothing
# desktop-only.
if [ -f "$out/libmain.so" ]; then
  (cd "$out" && ctest -R SharedGame --output-on-failure) | grep -E "shared game library|tests passed|tests failed|Error" | sed 's/^/check-arm64: /' || ctest_rc=1
fi

# --- the bot on two missions ---------------------------------------------------------
bot_timeout=${ZV_ARM64_BOT_TIMEOUT:-3600}
bot_lines() {  # runner... : one line per mission and seed, a few runs side by side
  for m in $missions; do
    for s in $seeds; do
      throttle
      (d=$(mktemp -d)
       line=$(timeout "$bot_timeout" "$@" --headless --mission "$m" --autoplay --seed "$s" --data-dir "$d" 2>/dev/null | grep -E "^Mission $m:" | tail -1 || true)
       rm -rf "$d"
       echo "m$m seed $s: ${line:-no result line (none within ${bot_timeout} s)}") &
    done
  done | sort -V
  wait
}
if [ ! -x "$host/zarvenko" ]; then
  say "building the host game for the comparison"
  bash "$root/scripts/build.sh" >/dev/null
fi
say "bot, host build ($(uname -m)):"
bot_lines "$host/zarvenko" | tee "$out/bot-host.txt" | sed 's/^/check-arm64:   /'
say "bot, arm64 build under qemu-aarch64:"
bot_lines "${QEMU[@]}" "$out/zarvenko" | tee "$out/bot-arm64.txt" | sed 's/^/check-arm64:   /'

# Our own code does the same arithmetic on both CPUs (no fused multiply-add),
# but not all of the game's arithmetic is ours: glibc's float tanf, atan2f,
# asinf and acosf round some results differently on aarch64, and Debian's
# arm64 Bullet and Recast/Detour are built with fused multiply-add. A run can
# therefore take another course on ARM (a runner a step further along, the
# shot a second later). What must hold is the outcome: every mission and
# seed won or lost alike. Equal times are reported; ZV_ARM64_STRICT=1 makes
# them a requirement too.
outcome() { sed -E 's/^(m[0-9]+ seed [0-9]+: Mission [0-9]+: (won|lost \([^)]*\))).*/\1/' "$1"; }
status=0
if cmp -s "$out/bot-host.txt" "$out/bot-arm64.txt"; then
  say "bot lines: the same on both builds"
elif ! grep -qv ": Mission [0-9]*: \(won\|lost\)" "$out/bot-arm64.txt" && cmp -s <(outcome "$out/bot-host.txt") <(outcome "$out/bot-arm64.txt"); then
  say "bot outcomes: the same on both builds; these runs took another course on arm64:"
  diff "$out/bot-host.txt" "$out/bot-arm64.txt" | sed 's/^/check-arm64:   /' || true
  [ "${ZV_ARM64_STRICT:-0}" = 1 ] && status=1
else
  say "bot outcomes differ between the builds:"
  diff "$out/bot-host.txt" "$out/bot-arm64.txt" | sed 's/^/check-arm64:   /' || true
  status=1
fi
if [ $ctest_rc -ne 0 ]; then
  say "some unit tests failed or did not finish under the emulator (see $out/zv_test_*.log)"
  status=1
fi
[ $status -eq 0 ] && say "passed"
exit $status
