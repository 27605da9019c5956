# The key pair that signs published program files, and its public half, which the
# updater carries to check every download.
#
# A development pair is made in the build folder on the first configure (never in
# the source tree, never committed). A real release builds with
#   -DLEXORA_RELEASE_PUBLIC_KEY=/path/release.pub
# (and signs with its secret key where that key is kept; README.md, "Releases").
set(LEXORA_RELEASE_PUBLIC_KEY "" CACHE FILEPATH
    "Public key file (64 hex digits) of the release signing key built into lexoradictupdate; empty: the build's development key")
set(LEXORA_RELEASE_SECRET_KEY "" CACHE FILEPATH
    "Secret key the lexora_release target signs with; empty: the build's development key")

set(LEXORA_DEVELOPMENT_KEY_DIR ${CMAKE_BINARY_DIR}/release-keys)
set(LEXORA_DEVELOPMENT_SECRET_KEY ${LEXORA_DEVELOPMENT_KEY_DIR}/development.key)
set(LEXORA_DEVELOPMENT_PUBLIC_KEY ${LEXORA_DEVELOPMENT_KEY_DIR}/development.pub)

if(NOT EXISTS ${LEXORA_DEVELOPMENT_PUBLIC_KEY})
  file(MAKE_DIRECTORY ${LEXORA_DEVELOPMENT_KEY_DIR})
  try_run(keygen_ran keygen_compiled
    ${CMAKE_BINARY_DIR}/release-keys/keygen-build
    ${CMAKE_CURRENT_LIST_DIR}/DevelopmentKeygen.cpp
    LINK_LIBRARIES sodium
    COMPILE_OUTPUT_VARIABLE keygen_compile_output
    RUN_OUTPUT_VARIABLE keygen_output
    ARGS ${LEXORA_DEVELOPMENT_SECRET_KEY} ${LEXORA_DEVELOPMENT_PUBLIC_KEY})
  if(NOT keygen_compiled OR NOT keygen_ran EQUAL 0)
    message(FATAL_ERROR "Could not create the development signing keys: ${keygen_output}${keygen_compile_output}")
  endif()
  message(STATUS "Development signing keys created in ${LEXORA_DEVELOPMENT_KEY_DIR}")
endif()

if(LEXORA_RELEASE_PUBLIC_KEY)
  set(LEXORA_UPDATE_PUBLIC_KEY_FILE ${LEXORA_RELEASE_PUBLIC_KEY})
else()
  set(LEXORA_UPDATE_PUBLIC_KEY_FILE ${LEXORA_DEVELOPMENT_PUBLIC_KEY})
endif()
if(LEXORA_RELEASE_SECRET_KEY)
  set(LEXORA_SIGNING_SECRET_KEY ${LEXORA_RELEASE_SECRET_KEY})
else()
  set(LEXORA_SIGNING_SECRET_KEY ${LEXORA_DEVELOPMENT_SECRET_KEY})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ReleasePublicKey.cmake)
