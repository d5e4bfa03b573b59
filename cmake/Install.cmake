# cmake --install <build> [--prefix DIR], and CPack's .deb (cpack -G DEB in the build folder).
#
#   bin/                                   tolvane, orvel-relay, kandor-sim
#   lib/tolvane/                           tolvane-window.so, the window of bin/tolvane
#   share/applications/tolvane.desktop     menu entry
#   share/icons/hicolor/scalable/apps/     tolvane.svg
#   share/tolvane/                         config.cfg (example), sample-schedule.csv,
#                                          schedule-template.csv, notify-example.sh
#   share/doc/tolvane/                     README.md, docs/ with its screenshots: the same
#                                          layout as the source tree, so the links work

include(GNUInstallDirs)

set(TOLVANE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tolvane)
set(TOLVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tolvane)

install(TARGETS tolvane orvel-relay kandor-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window, loaded by bin/tolvane from ../lib/tolvane/ (see src/app/windowmodule.h).
install(TARGETS tolvane-window LIBRARY DESTINATION ${TOLVANE_MODULE_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/data/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/tolvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/config.cfg DESTINATION ${TOLVANE_DATA_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample-schedule.csv DESTINATION ${TOLVANE_DATA_DIR} OPTIONAL)
install(FILES ${PROJECT_SOURCE_DIR}/examples/schedule-template.csv DESTINATION ${TOLVANE_DATA_DIR} OPTIONAL)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/notify-example.sh DESTINATION ${TOLVANE_DATA_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TOLVANE_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${TOLVANE_DOC_DIR}/docs
    FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg")

set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane runs a schedule of XAFS measurements unattended: it drives the beamline's\nmeasurement program over an Orvel message relay, one sample after another. The package\nalso holds orvel-relay and kandor-sim, a stand-in relay server and a simulated\nmeasurement node for rehearsing a schedule before beam time.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(TOLVANE_PACKAGE_CONTACT "Tolvane maintainers <tolvane@localhost>"
    CACHE STRING "Maintainer field of the .deb")
set(CPACK_PACKAGE_CONTACT "${TOLVANE_PACKAGE_CONTACT}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Dependencies from dpkg-shlibdeps; Debian ships the xcb platform plugin in libqt6gui6. Qt's own
# Japanese texts (file dialog, standard buttons) are not a library, so they are named here;
# dpkg-shlibdeps appends what it finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# The window is Japanese by default: without a Japanese font its texts are empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
