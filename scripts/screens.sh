#!/usr/bin/env bash
# Regenerates the pictures of the English screens in docs/screens/ with the
# screen tour (zvt-screens) on a virtual X server (Xvfb, 1024 x 768).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zvt_ensure_packages "${ZVT_PACKAGES[@]}" xvfb xauth
ZVT_TARGET=zvt-screens zvt_build "$ZVT_ROOT/build" Release
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  "$ZVT_ROOT/build/bin/zvt-screens" --lang en --out "$out" || status=$?
mkdir -p "$ZVT_ROOT/docs/screens"
cp "$out"/en/*.png "$ZVT_ROOT/docs/screens/"
echo "Pictures in docs/screens/ (tour exit status $status)"
exit $status
