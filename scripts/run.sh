#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
#   scripts/run.sh            try-it mode: a data folder of its own, demo
#                             drivers and the built-in simulated CU
#   scripts/run.sh --real ... the user's own data folder and a real CU; the
#                             remaining arguments go to the program
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

packages=("${ZVT_PACKAGES[@]}")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  packages+=(xvfb xauth)
fi
zvt_ensure_packages "${packages[@]}"
# The program and its data only; the tests are scripts/test.sh's business.
ZVT_TARGET=zvt zvt_build "$ZVT_ROOT/build" Release

args=()
if [ "${1:-}" = "--real" ]; then
  shift
  args=("$@")
else
  export APPDATA="${XDG_DATA_HOME:-$HOME/.local/share}/zvt-tryit"
  export ZVT_TRYIT=1
  echo "Try-it mode: data folder $APPDATA/ZVT, simulated CU"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export DISPLAY=:${ZVT_XVFB_DISPLAY:-99}
  echo "No display found: starting a virtual one on $DISPLAY (1024x768)"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  sleep 1
fi
"$ZVT_ROOT/build/bin/zvt" "${args[@]}"
