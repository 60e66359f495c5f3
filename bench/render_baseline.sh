#!/usr/bin/env bash
# Draws the mission views and measures the windowed memory of another tree
# (the "before", by default /work/main with its build in /work/main/build)
# and of this one, turn about in one run, and prints the two side by side.
#   bash bench/render_baseline.sh [OTHER_TREE [OTHER_BUILD_DIR]]
# The other tree's game and engine libraries are linked with this tree's
# bench/render_bench.cpp, compiled against the other tree's headers, so both
# sides run the same benchmark code. Needs a display (xvfb-run is used when
# there is none) and this tree built in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
other=${1:-/work/main}
other_build=${2:-$other/build}
out="$root/build/render_bench_baseline"
for lib in libzv_game.a libzv_platform.a; do
  [[ -f "$other_build/$lib" ]] || { echo "no $other_build/$lib: build the other tree first" >&2; exit 2; }
done
pkgs="sdl2 epoxy bullet sqlite3"
if pkg-config --exists libnotify; then pkgs="$pkgs libnotify"; fi
${CXX:-g++} -std=c++20 -O2 -g -DNDEBUG -DZV_FONT_DIR=\"/usr/share/fonts/truetype/dejavu\" \
  -I"$other/tests" -I"$other/src" -isystem /usr/include/recastnavigation -isystem /usr/include/imgui \
  -isystem /usr/include/stb $(pkg-config --cflags $pkgs) \
  "$root/bench/render_bench.cpp" -o "$out" \
  -Wl,--push-state,--whole-archive "$other_build/libzv_game.a" "$other_build/libzv_platform.a" -Wl,--pop-state \
  -lbenchmark $(pkg-config --libs $pkgs) -lDetourCrowd -lDetour -lRecast -limgui -lpthread
run=()
if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
"${run[@]}" "$root/build/zv_bench_render_bench" --baseline="$out" "${@:3}"
