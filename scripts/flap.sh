#!/usr/bin/env bash
# A service that comes and goes (not part of CI's default run, it takes about twenty
# minutes): the real program under a virtual desktop against lexora-server stopped and
# started FLAPS times (default 100) at random intervals of 0.5-10 s, then once frozen.
# Prints the counts (changes of the online state, balloons, heartbeat lag, threads,
# memory); exits non-zero when a check failed.
#   scripts/flap.sh [FLAPS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LEXORA_BUILD_DIR:-build}
[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target gui_tests --parallel "$(nproc)" >/dev/null

LEXORA_FLAP_COUNT=${1:-100} tests/gui/with-desktop.sh "$build/tests/gui/gui_tests" \
  --gtest_filter='FlappingServiceGui.*' 2>&1 | grep -E 'flapping service:|FAILED|Failure|Expected|Which is|PASSED'
exit "${PIPESTATUS[0]}"
