# Installation layout and the two Debian packages (CPack, component per package):
#
#   lexoradict     /usr/lib/lexoradict/lexoradict (+ lexoradict.png, the icon its launchers
#                  name), /usr/bin/lexoradict -> ../lib/lexoradict/lexoradict, menu entry,
#                  AppStream metadata, hicolor icons, man page
#   lexora-server  /usr/bin/lexora-server, its index in /usr/share/lexora-server/data, the
#                  systemd unit and /etc/default/lexora-server, man page
#
# CPack packages the tree this build has already built and tested (`cpack` in the build
# folder, or scripts/package.sh): no second build of the sources, and dpkg-shlibdeps
# computes the libraries' dependencies.

set(LEXORA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LEXORA_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(LEXORA_VERSION
    ${LEXORA_MAIN_VERSION_MAJOR}.${LEXORA_MAIN_VERSION_MINOR}.${LEXORA_MAIN_VERSION_REVISION})
file(MAKE_DIRECTORY ${LEXORA_PACKAGING_OUT})

# Files a package holds compressed (gzip -n: the same bytes on every build).
function(lexora_gzip_file input output)
  execute_process(COMMAND gzip -9nc ${input} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${input}")
  endif()
endfunction()

# The desktop program.
install(TARGETS lexoradict RUNTIME DESTINATION lib/lexoradict COMPONENT lexoradict)
install(FILES ${PROJECT_SOURCE_DIR}/resources/skin/png/app-icon-256.png
        DESTINATION lib/lexoradict RENAME lexoradict.png COMPONENT lexoradict)
file(MAKE_DIRECTORY ${LEXORA_PACKAGING_OUT}/bin)
file(CREATE_LINK ../lib/lexoradict/lexoradict ${LEXORA_PACKAGING_OUT}/bin/lexoradict SYMBOLIC)
install(FILES ${LEXORA_PACKAGING_OUT}/bin/lexoradict DESTINATION bin COMPONENT lexoradict)
install(FILES ${LEXORA_PACKAGING_DIR}/org.lexora.LexoraDict.desktop
        DESTINATION share/applications COMPONENT lexoradict)
configure_file(${LEXORA_PACKAGING_DIR}/org.lexora.LexoraDict.metainfo.xml
               ${LEXORA_PACKAGING_OUT}/org.lexora.LexoraDict.metainfo.xml @ONLY)
install(FILES ${LEXORA_PACKAGING_OUT}/org.lexora.LexoraDict.metainfo.xml
        DESTINATION share/metainfo COMPONENT lexoradict)

# Icons of the hicolor theme, rendered from the artwork at the usual sizes.
set(app_icon_svg ${PROJECT_SOURCE_DIR}/resources/skin/icon-main.svg)
install(FILES ${app_icon_svg} DESTINATION share/icons/hicolor/scalable/apps
        RENAME lexoradict.svg COMPONENT lexoradict)
find_program(LEXORA_RSVG_CONVERT rsvg-convert)
set(rendered_icons)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${LEXORA_PACKAGING_OUT}/icons/${size}x${size}/lexoradict.png)
  if(LEXORA_RSVG_CONVERT)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${LEXORA_PACKAGING_OUT}/icons/${size}x${size}
      COMMAND ${LEXORA_RSVG_CONVERT} -w ${size} -h ${size} ${app_icon_svg} -o ${png}
      DEPENDS ${app_icon_svg}
      VERBATIM)
    list(APPEND rendered_icons ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT lexoradict)
  endif()
endforeach()
if(rendered_icons)
  add_custom_target(lexora_icons ALL DEPENDS ${rendered_icons})
else()
  message(STATUS "rsvg-convert not found: the packages carry the scalable icon only")
endif()

# Documentation of both packages: man page, copyright, changelog.
foreach(package lexoradict lexora-server)
  configure_file(${LEXORA_PACKAGING_DIR}/${package}.1 ${LEXORA_PACKAGING_OUT}/${package}.1 @ONLY)
  lexora_gzip_file(${LEXORA_PACKAGING_OUT}/${package}.1 ${LEXORA_PACKAGING_OUT}/${package}.1.gz)
  install(FILES ${LEXORA_PACKAGING_OUT}/${package}.1.gz DESTINATION share/man/man1 COMPONENT ${package})
  set(PACKAGE ${package})
  configure_file(${LEXORA_PACKAGING_DIR}/changelog.in ${LEXORA_PACKAGING_OUT}/${package}/changelog @ONLY)
  lexora_gzip_file(${LEXORA_PACKAGING_OUT}/${package}/changelog ${LEXORA_PACKAGING_OUT}/${package}/changelog.gz)
  install(FILES ${LEXORA_PACKAGING_OUT}/${package}/changelog.gz ${LEXORA_PACKAGING_DIR}/copyright
          DESTINATION share/doc/${package} COMPONENT ${package})
endforeach()

# The service, its data and its unit.
if(TARGET lexora-server)
  install(TARGETS lexora-server RUNTIME DESTINATION bin COMPONENT lexora-server)
  install(FILES ${LEXORA_SERVER_INDEX} DESTINATION share/lexora-server/data COMPONENT lexora-server)
  install(FILES ${LEXORA_SERVER_DATA_DIR}/NOTICE-wordnet.txt ${LEXORA_SERVER_DATA_DIR}/NOTICE-cc-cedict.txt
          DESTINATION share/lexora-server/data COMPONENT lexora-server OPTIONAL)
  # Debian 12 keeps units in /lib/systemd/system (usrmerge links it to /usr/lib).
  install(FILES ${LEXORA_PACKAGING_DIR}/debian/lexora-server.service
          DESTINATION /lib/systemd/system COMPONENT lexora-server)
  install(FILES ${LEXORA_PACKAGING_DIR}/debian/lexora-server.default
          DESTINATION /etc/default RENAME lexora-server COMPONENT lexora-server)
endif()

# CPack: one .deb per component, named as Debian names them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexora)
set(CPACK_PACKAGE_VERSION ${LEXORA_VERSION})
set(CPACK_PACKAGE_CONTACT "Lexora developers <dev@lexora.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lexoradict lexora-server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_LEXORADICT_PACKAGE_NAME lexoradict)
set(CPACK_DEBIAN_LEXORADICT_PACKAGE_SECTION education)
# The browser engine's helper process, and a font for the Chinese texts.
set(CPACK_DEBIAN_LEXORADICT_PACKAGE_DEPENDS "libqt6webenginecore6-bin, fonts-noto-cjk | fonts-wqy-microhei")
# The service, on this machine or elsewhere; Qt's Wayland platform for a session without XWayland.
set(CPACK_DEBIAN_LEXORADICT_PACKAGE_RECOMMENDS "lexora-server, qt6-wayland")
set(CPACK_COMPONENT_LEXORADICT_DESCRIPTION
    "English-Chinese dictionary for learners of English vocabulary
A small window with a search box and the answer of a dictionary service:
the Chinese meaning of an English word, its pronunciation and examples. The
last ten words looked up replay by themselves after a minute without
activity. A tray icon shows whether the service can be reached.")

set(CPACK_DEBIAN_LEXORA-SERVER_PACKAGE_NAME lexora-server)
set(CPACK_DEBIAN_LEXORA-SERVER_PACKAGE_SECTION web)
# The spelling dictionaries its suggestions use (without them it suggests from its own words only).
set(CPACK_DEBIAN_LEXORA-SERVER_PACKAGE_RECOMMENDS "hunspell-en-us, hunspell-en-gb")
set(CPACK_DEBIAN_LEXORA-SERVER_PACKAGE_CONTROL_EXTRA
    ${LEXORA_PACKAGING_DIR}/debian/conffiles ${LEXORA_PACKAGING_DIR}/debian/postinst
    ${LEXORA_PACKAGING_DIR}/debian/prerm ${LEXORA_PACKAGING_DIR}/debian/postrm)
set(CPACK_COMPONENT_LEXORA-SERVER_DESCRIPTION
    "English-Chinese dictionary service of lexoradict
Answers the look-ups of the lexoradict desktop program with Chinese meanings,
pronunciation and examples built from WordNet 3.0 and CC-CEDICT, publishes
the program's version and release file, and stores its usage reports. The
package runs it as a hardened systemd service on 127.0.0.1:8390.")

include(CPack)
