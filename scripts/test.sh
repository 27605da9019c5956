#!/usr/bin/env bash
# Fresh Debian 12 machine to a full test run: dependencies, build, every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${LEXORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

# The Debian packages of the build just tested, checked with lintian, then installed into a
# throwaway Debian 12 root and used there (docs/packages.md). LEXORA_CI_PACKAGES=0 skips it.
if [[ ${LEXORA_CI_PACKAGES:-1} == 1 ]]; then
  LEXORA_PACKAGE_BUILD=$PWD/$build bash scripts/package.sh "$build/dist"
  tests/gui/with-desktop.sh bash tests/packaging/install-test.sh "$build/dist"
fi

# The Windows build: cross-compiled with mingw-w64, its tests under Wine
# (scripts/test-windows.sh). LEXORA_CI_WINDOWS=0 skips it.
if [[ ${LEXORA_CI_WINDOWS:-1} == 1 ]]; then
  bash scripts/test-windows.sh
fi

# Fuzz smoke: a small clang build of the fuzz targets only; each runs over its kept
# corpus plus LEXORA_FUZZ_SMOKE_SECONDS of fresh inputs.
if [[ ${LEXORA_CI_FUZZ:-1} == 1 ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLEXORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEXORA_FUZZ_SMOKE_SECONDS="${LEXORA_FUZZ_SMOKE_SECONDS:-5}"
  cmake --build build-fuzz --target lexora_fuzzers --parallel "$(nproc)"
  ctest --test-dir build-fuzz -L fuzz --output-on-failure --parallel "$(nproc)"
fi

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
if [[ ${LEXORA_CI_SANITIZERS:-0} == 1 ]]; then
  cmake --preset asan
  cmake --build --preset asan --parallel "$(nproc)"
  ctest --preset asan --parallel "$(nproc)" --timeout 900
  ctest --preset asan-gui --parallel "$(nproc)" --timeout 900
fi
