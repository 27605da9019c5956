# lexora_add_release_folder(NAME target PROGRAM program-target FOLDER dir VERSION text)
#
# A custom target that makes the folder lexora-server publishes (--release dir):
# the program's built file as "lexoradict.exe", "ver.txt" holding VERSION exactly,
# and, signed with LEXORA_SIGNING_SECRET_KEY and checked against the public key
# built into the updater, the program's detached signature "lexoradict.exe.sig" and
# the manifest "lexoradict.manifest" (version, length, SHA-256) with its signature
# "lexoradict.manifest.sig", which the updater checks.
function(lexora_add_release_folder)
  cmake_parse_arguments(ARG "" "NAME;PROGRAM;FOLDER;VERSION" "" ${ARGN})
  set(program ${ARG_FOLDER}/lexoradict.exe)
  set(signature ${ARG_FOLDER}/lexoradict.exe.sig)
  set(version ${ARG_FOLDER}/ver.txt)
  set(manifest ${ARG_FOLDER}/lexoradict.manifest ${ARG_FOLDER}/lexoradict.manifest.sig)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}-ver.txt CONTENT "${ARG_VERSION}" @ONLY)
  add_custom_command(
    OUTPUT ${program} ${signature} ${version} ${manifest}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_FOLDER}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${ARG_PROGRAM}> ${program}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}-ver.txt ${version}
    COMMAND $<TARGET_FILE:lexora-server> sign --secret-key ${LEXORA_SIGNING_SECRET_KEY} --release ${ARG_FOLDER}
    COMMAND $<TARGET_FILE:lexora-server> verify --public-key ${LEXORA_UPDATE_PUBLIC_KEY_FILE} --release ${ARG_FOLDER}
    DEPENDS ${ARG_PROGRAM} lexora-server ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}-ver.txt
    COMMENT "Signed release folder ${ARG_FOLDER}"
    VERBATIM)
  add_custom_target(${ARG_NAME} DEPENDS ${program} ${signature} ${version} ${manifest})
endfunction()
