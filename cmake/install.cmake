# Install layout (GNUInstallDirs) and the Debian package (CPack).
#
#   bin/pagloom                             the program
#   libexec/pagloom/pagloom-xls-reader      its workbook reader
#   share/pagloom/单页生成/模板/…            sample templates, copied into the
#                                           user's data folder on first start
#   share/applications, share/icons/hicolor, share/metainfo: the menu entry
#   share/doc/pagloom/{copyright,changelog.gz}, share/man/man1/pagloom.1.gz
#
# The program finds the reader and the samples relative to its own folder
# (PAGLOOM_BIN_TO_LIBEXEC, PAGLOOM_BIN_TO_DATA), so the tree may be moved.

set(PAGLOOM_APP_ID io.github.pagloom.Pagloom)
set(PAGLOOM_DESKTOP_FILES ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS pagloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pagloom-xls-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pagloom)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/run/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pagloom)
install(FILES ${PAGLOOM_DESKTOP_FILES}/${PAGLOOM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PAGLOOM_DESKTOP_FILES}/${PAGLOOM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PAGLOOM_DESKTOP_FILES}/pagloom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PAGLOOM_DESKTOP_FILES}/pagloom-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME pagloom.png)

# Debian wants the changelog compressed, without a time stamp in the gzip
# header, so that the package builds the same twice.
set(PAGLOOM_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
set(PAGLOOM_MANPAGE_GZ ${PROJECT_BINARY_DIR}/pagloom.1.gz)
foreach(pair "changelog;${PAGLOOM_CHANGELOG_GZ}" "pagloom.1;${PAGLOOM_MANPAGE_GZ}")
  list(GET pair 0 source)
  list(GET pair 1 zipped)
  add_custom_command(OUTPUT ${zipped}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/debian/${source} > ${zipped}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/${source}
    VERBATIM)
endforeach()
add_custom_target(pagloom_docs ALL DEPENDS ${PAGLOOM_CHANGELOG_GZ} ${PAGLOOM_MANPAGE_GZ})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${PAGLOOM_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PAGLOOM_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pagloom)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pagloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pagloom developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Taobao affiliate pages from keywords, and affiliate links")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Pagloom developers <pagloom@pagloom.github.io>")
# The extended description, below the summary line.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pagloom is a desktop tool for members of the Taobao affiliate programme.\n"
  "For each keyword it finds the matching products, fills an HTML template of\n"
  "the user's own once per product and writes one static page per keyword. It\n"
  "also turns product links, typed in or read from a file, into affiliate links.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pagloom.github.io/)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binaries link come from dpkg-shlibdeps (which also
# brings the browser's helper process, libqt6webenginecore6-bin); what the
# program loads at run time is named here: the Qt plugins beyond xcb (input
# methods, platform themes), Qt's Chinese translations and the window's font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei")
# Opens the template folder and the help links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
