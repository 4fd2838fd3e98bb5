#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (Release build, its display group
# under a virtual X server, then the libraries and every suite that needs neither the
# bundle nor a display again under AddressSanitizer and UndefinedBehaviorSanitizer with
# assertions on, then the stored-state suite under ThreadSanitizer, then the VST 3
# validators on the Release bundle).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
(cd build && ctest -j "$jobs" -LE display --output-on-failure --timeout 900)
# The display group opens the plug-in's window: on a virtual X server of its own, large
# enough for the window at 2.5 times its size (its tests run one at a time). It leaves the
# instrument window's pictures in out/ (instrument-window.png, instrument-window-x2.png, and
# instrument-window-x2.5.png: the window dragged to its largest).
(images="$PWD/out"; cd build && QUONDA_TEST_IMAGES="$images" \
    xvfb-run -a -s "-screen 0 2560x1800x24" ctest -L display --output-on-failure --timeout 900)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUONDA_SANITIZE=ON -DQUONDA_FULL=OFF -DQUONDA_BENCH=OFF
(cd build-asan && ctest -j "$jobs" --output-on-failure --timeout 1800)

# The stored-state suite once more under ThreadSanitizer: host threads save and restore
# while the message thread edits and the audio thread plays.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/state/tsan.supp
QUONDA_BUILD_TARGET=quonda_state_tests scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUONDA_TSAN=ON -DQUONDA_FULL=OFF -DQUONDA_BENCH=OFF
build-tsan/bin/quonda_state_tests --gtest_filter='-StateFuzz.*'   # the fuzz is single-threaded

# Last, Steinberg's validator and pluginval on the Release bundle, from $QUONDA_VALIDATORS
# (default ../shared/validators; skipped when there is none).
scripts/run-validators.sh "$PWD/build/Velmora Quonda.vst3"
echo "All tests passed."
