# libsodium for the Windows build. Target: lexora_sodium.
#
# Built on Windows (MSVC): libsodium as installed there, found under SODIUM_ROOT (the
# folder of libsodium's own MSVC release, with include/ and x64/Release/<toolset>/static/,
# or a vcpkg x64-windows-static tree); a static library, so SODIUM_STATIC.
if(NOT CMAKE_CROSSCOMPILING)
  set(SODIUM_ROOT "" CACHE PATH "libsodium's folder (include/ and its static library)")
  find_path(LEXORA_SODIUM_INCLUDE_DIR sodium.h HINTS ${SODIUM_ROOT}/include ${SODIUM_ROOT}/src/libsodium/include)
  find_library(LEXORA_SODIUM_LIBRARY NAMES libsodium sodium HINTS ${SODIUM_ROOT}/lib
    ${SODIUM_ROOT}/x64/Release/v143/static ${SODIUM_ROOT}/x64/Release/v142/static)
  if(NOT LEXORA_SODIUM_INCLUDE_DIR OR NOT LEXORA_SODIUM_LIBRARY)
    message(FATAL_ERROR "libsodium not found: set SODIUM_ROOT to its folder (its static MSVC build)")
  endif()
  add_library(lexora_sodium STATIC IMPORTED GLOBAL)
  set_target_properties(lexora_sodium PROPERTIES
    IMPORTED_LOCATION ${LEXORA_SODIUM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LEXORA_SODIUM_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
  return()
endif()

# Cross-built with mingw-w64: the same release as the Linux build's library, Debian's
# source package (scripts/sodium-source.sh) configured for mingw-w64 as a static
# library with the minimal API (signatures, hashes, helpers), made once per build
# folder and kept there.
enable_language(C)
include(ExternalProject)
ExternalProject_Add(libsodium_mingw
  PREFIX ${CMAKE_BINARY_DIR}/libsodium
  DOWNLOAD_COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/sodium-source.sh <SOURCE_DIR>
  CONFIGURE_COMMAND <SOURCE_DIR>/configure --host=x86_64-w64-mingw32 --disable-shared --enable-static
    --enable-minimal --disable-dependency-tracking --prefix=<INSTALL_DIR> CC=${CMAKE_C_COMPILER}
  BUILD_COMMAND make -j2
  INSTALL_COMMAND make install
  BUILD_IN_SOURCE 1
  BUILD_BYPRODUCTS <INSTALL_DIR>/lib/libsodium.a
  LOG_DOWNLOAD 1 LOG_CONFIGURE 1 LOG_BUILD 1 LOG_INSTALL 1 LOG_OUTPUT_ON_FAILURE 1)
ExternalProject_Get_Property(libsodium_mingw INSTALL_DIR)
file(MAKE_DIRECTORY ${INSTALL_DIR}/include)
add_library(lexora_sodium STATIC IMPORTED GLOBAL)
set_target_properties(lexora_sodium PROPERTIES
  IMPORTED_LOCATION ${INSTALL_DIR}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${INSTALL_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
add_dependencies(lexora_sodium libsodium_mingw)
