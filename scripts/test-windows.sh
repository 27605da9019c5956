#!/usr/bin/env bash
# The Windows build, made here: the logic and the Windows backends cross-compiled
# with mingw-w64 (cmake --preset windows), and their tests run under Wine through
# ctest, in a private Wine prefix inside the build folder.
#
#   scripts/test-windows.sh [ctest arguments...]
#
# LEXORA_WINDOWS_BUILD_DIR: the build folder (default build-windows).
# LEXORA_BUILD_DIR: the Linux build whose lexora-server and signed test release the
# update tests use (default build; without it they are skipped).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LEXORA_WINDOWS_BUILD_DIR:-build-windows}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake" "${launcher[@]}" \
  -DLEXORA_LINUX_BUILD_DIR="$(realpath -m "${LEXORA_BUILD_DIR:-build}")"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
