#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Where
# there is no display it says so and plays a mission headless instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/zarvenko" "$@"
fi
echo "No display found: playing mission 1 headless with the autoplay bot instead."
exec "$root/build/zarvenko" --headless --mission 1 --autoplay "$@"
