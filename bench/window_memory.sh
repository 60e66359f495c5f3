#!/usr/bin/env bash
# Peak memory of mission 8 played for 20 s in a window (Xvfb, Mesa's software
# GL), split between the GL driver and the game. The same mission and time
# are also played headless, where no driver is loaded: what the window run
# holds beyond that on the heap and in anonymous maps is the driver's (its
# buffers, textures, binned triangles and compiled shaders) plus the little
# the window adds of its own (the UI's draw lists), and the driver's
# libraries are counted apart.
#   bash bench/window_memory.sh [RENDER_BENCH_BINARY ...]
# With several binaries (e.g. an older build's zv_bench_render_bench first)
# they run turn about and print side by side. Default: build/zv_bench_render_bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bins=("$@")
[[ ${#bins[@]} -gt 0 ]] || bins=("$root/build/zv_bench_render_bench")
for b in "${bins[@]}"; do [[ -x "$b" ]] || { echo "no benchmark binary $b: build first" >&2; exit 2; }; done
run=()
if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

value() { sed -n "s/^$1=//p" <<<"$2"; }
declare -A out
for b in "${bins[@]}"; do
  w=$("${run[@]}" "$b" --memory=window 2>/dev/null)
  h=$("$b" --memory=headless 2>/dev/null)
  peak=$(value memory_peak_kb "$w")
  libs=$(value driver_libs_kb "$w")
  anonW=$(value anonymous_kb "$w"); anonH=$(value anonymous_kb "$h")
  heapW=$(value heap_in_use_kb "$w"); heapH=$(value heap_in_use_kb "$h")
  driver=$((libs + anonW - anonH))
  out[$b]="$peak $((peak - driver)) $driver $libs $((anonW - anonH)) $((heapW - heapH)) $heapH $(value mesh_data_kb "$w") $(value memory_peak_kb "$h")"
done

# The heap figures are what malloc handed out, big blocks counted whole
# (mapped blocks whose pages were never touched take no memory): they tell
# how much of the driver's resident anonymous memory is its heap, not more.
labels=("window peak" "  game" "  GL driver" "    its libraries" "    its anonymous memory" "window heap beyond headless" "game heap (headless)"
        "mesh triangles on the CPU" "headless peak")
printf '%-28s' "MB"
for b in "${bins[@]}"; do printf ' %14s' "$(basename "$(dirname "$b")")"; done
echo
for i in "${!labels[@]}"; do
  printf '%-28s' "${labels[$i]}"
  for b in "${bins[@]}"; do
    read -r -a f <<<"${out[$b]}"
    awk -v k="${f[$i]}" 'BEGIN { printf " %14.1f", k / 1024 }'
  done
  echo
done
