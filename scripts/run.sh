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

pids=()
# Ctrl+C is the program's: it ends cleanly (a running race is kept to
# resume), then this script stops what it started for it.
trap '' INT
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export DISPLAY=:${ZVT_XVFB_DISPLAY:-99}
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  echo "No display found: the program runs on the virtual display $DISPLAY (1024x768), which nobody sees."
  if command -v x11vnc >/dev/null; then
    x11vnc -display "$DISPLAY" -localhost -forever -shared -nopw -quiet >/dev/null 2>&1 &
    pids+=($!)
    echo "Watch it with a VNC viewer on localhost:5900 (from another machine: ssh -L 5900:localhost:5900 $(hostname))."
  elif command -v import >/dev/null; then
    echo "A picture of it: import -display $DISPLAY -window root zvt.png"
  else
    echo "A picture of it: xwd -root -display $DISPLAY -out zvt.xwd  (or install x11vnc to watch it live)"
  fi
fi
echo "The live timing page's address follows once the program is up. Ctrl+C ends the program."
"$ZVT_ROOT/build/bin/zvt" "${args[@]}"
