#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zvt_ensure_packages "${ZVT_PACKAGES[@]}"
BUILD="$ZVT_ROOT/build-test"
zvt_build "$BUILD" RelWithDebInfo -DZVT_SANITIZE=ON
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
