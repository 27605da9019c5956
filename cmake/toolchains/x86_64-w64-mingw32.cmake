# Cross build for 64-bit Windows (10 and 11) with mingw-w64, posix thread model:
# the win32 model has no std::thread or std::mutex, which the logic and GoogleTest use.
# Programs built here run under Wine (cmake/wine-run.sh): try_run checks and ctest.
#
#   cmake --preset windows     (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LEXORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LEXORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LEXORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LEXORA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LEXORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: libstdc++, libgcc and winpthread linked in, so that
# neither Wine nor a Windows machine needs the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every program runs in one private Wine prefix per build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
