#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Tests of what is drawn run on a virtual X server; the results sheet (PDF)
# is read back with poppler-utils.
zvt_ensure_packages "${ZVT_PACKAGES[@]}" xvfb xauth poppler-utils chromium chromium-driver python3-selenium
BUILD="$ZVT_ROOT/build-test"
# Sanitized and unoptimised, with line tables for the reports: full debug
# information would make the build several times slower.
zvt_build "$BUILD" Debug -DZVT_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1"
cd "$BUILD"
# Most of the suite's time is tests waiting on the wall clock (fades, real
# serial lines): two more at a time than there are cores (on 2 cores 157 to
# 164 s against 200 s with one more). Benchmarks are run by hand (ctest -L
# benchmark).
ctest --output-on-failure -j "$(( $(nproc) + 2 ))" -LE benchmark "$@"
