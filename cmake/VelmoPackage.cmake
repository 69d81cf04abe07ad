# The Linux package: the client, its desktop entry and icon, as a .deb whose dependencies
# dpkg-shlibdeps reads from the binary. `cpack -G DEB` in the build folder makes it.
include(GNUInstallDirs)
install(TARGETS velmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/linux/velmo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/velmo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

set(CPACK_PACKAGE_NAME velmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_CONTACT "Velmo team <velmo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for the Velmo business back end")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Documents print through Ghostscript and CUPS's lp, run as programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, ghostscript")
set(CPACK_STRIP_FILES ON)
include(CPack)
