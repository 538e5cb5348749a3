#!/usr/bin/env bash
# Builds everything with the sanitizers on and runs every test; then replays the fuzz corpora and
# builds the release program (warnings the optimiser alone sees fail here, not in ./run.sh) and runs
# its smoke test under Xvfb.
# Arguments go to ctest (./test.sh -R Frame) and leave out the fuzz and release steps.
set -euo pipefail
cd "$(dirname "$0")"
source ./tools.sh
kdw_install "${KDW_PACKAGES[@]}" "${KDW_TEST_PACKAGES[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
jobs=${KDW_JOBS:-$(nproc)}

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDW_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
(cd build-test && ctest --output-on-failure -j "$jobs" --timeout 300 "$@")
[ $# -eq 0 ] || exit 0

# The fuzz targets need clang; their corpora run once each under the sanitizers.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDW_SANITIZE=ON \
  -DKDW_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target kdw_fuzz_all
(cd build-fuzz && ctest --output-on-failure -j "$jobs" --timeout 300 -L fuzz)

echo "Building the release program"
kdw_build_release

# The release program under Xvfb: its main window shows as the golden image and it ends cleanly.
echo "Smoke test of the release program"
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 App/tests/e2e/Smoke.py build/bin/KDW32 \
  testdata/screens/main-window.png build/smoke
# The bars as the golden images show them: docked, floating, the edit bar and a fly-out menu.
echo "Golden-image test of the bars"
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 App/tests/e2e/Bars.py build/bin/KDW32 testdata/screens \
  build/bars
# End to end: two clicks draw a line, Ctrl+S saves it, the program started on the file shows it.
echo "End-to-end test of the release program"
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 App/tests/e2e/DrawLine.py build/bin/KDW32 build/e2e
# End to end: a line and points typed into the edit bar and the coordinate fields, saved as DXF; a
# bar docked on the left side and another floating come back after a restart.
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 App/tests/e2e/EditBarAndDesktop.py build/bin/KDW32 \
  build/e2e-desktop
