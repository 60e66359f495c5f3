#!/usr/bin/env bash
# Builds the boundary probes (CMakeLists.txt, "layering checks") with the game
# library's flags: the SDL and Bullet probes must fail on their include, the
# control probe must compile. usage: check-boundary.sh CMAKE BUILD_DIR
set -uo pipefail
cmake=$1 build=$2
status=0
expect_missing() {  # target header
  local out
  if out=$("$cmake" --build "$build" --target "zv_boundary_probe_$1" 2>&1); then
    echo "FAIL: a game file including <$2> compiled"; status=1
  elif ! grep -q "$2: No such file" <<<"$out"; then
    echo "FAIL: the $1 probe failed for another reason:"; echo "$out" | tail -20; status=1
  else
    echo "ok: <$2> is out of the game's reach"
  fi
}
expect_missing sdl SDL.h
expect_missing bullet btBulletDynamicsCommon.h
if out=$("$cmake" --build "$build" --target zv_boundary_probe_control 2>&1); then
  echo "ok: the control probe compiles with the same flags"
else
  echo "FAIL: the control probe does not compile:"; echo "$out" | tail -20; status=1
fi
exit $status
