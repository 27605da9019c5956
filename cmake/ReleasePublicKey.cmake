# The release's public key that the updater carries: LEXORA_UPDATE_PUBLIC_KEY (64 hex
# digits) read from LEXORA_UPDATE_PUBLIC_KEY_FILE.
file(READ ${LEXORA_UPDATE_PUBLIC_KEY_FILE} LEXORA_UPDATE_PUBLIC_KEY)
string(STRIP "${LEXORA_UPDATE_PUBLIC_KEY}" LEXORA_UPDATE_PUBLIC_KEY)
if(NOT LEXORA_UPDATE_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "${LEXORA_UPDATE_PUBLIC_KEY_FILE} holds no public key (64 hex digits)")
endif()
string(LENGTH "${LEXORA_UPDATE_PUBLIC_KEY}" key_length)
if(NOT key_length EQUAL 64)
  message(FATAL_ERROR "${LEXORA_UPDATE_PUBLIC_KEY_FILE} holds no public key (64 hex digits)")
endif()
# Reconfigure when the key file changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LEXORA_UPDATE_PUBLIC_KEY_FILE})
