# libsodium for the Windows build, the same release as the Linux build's library:
# Debian's source package (scripts/sodium-source.sh) configured for mingw-w64 as a
# static library with the minimal API (signatures, hashes, helpers), made once per
# build folder and kept there. Target: lexora_sodium.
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
