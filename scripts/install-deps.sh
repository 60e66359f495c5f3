#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test.
# Safe to run again: it asks apt only for what is missing, and refreshes the
# package lists only when something has to be installed.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev librecast-dev libimgui-dev
  libstb-dev libglm-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  # desktop notifications, and what the notification test starts: a session
  # bus and a small notification daemon
  libnotify-dev libnotify-bin dbus-daemon dbus-bin dunst
  # the time-zone rules the clock tests read
  tzdata
  # software OpenGL for windows under Xvfb (drawn by Mesa on the CPU)
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: these packages are missing and we are not root (no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
