# The Windows installer: the client with Qt's libraries, plugins and WebEngine process as
# Qt's deployment script gathers them, the vcpkg libraries beside it, as an NSIS setup
# program. `cpack -C Release` in the build folder makes it.
include(GNUInstallDirs)
install(TARGETS velmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
qt_generate_deploy_app_script(TARGET velmo OUTPUT_SCRIPT velmo_deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${velmo_deploy_script})

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Velmo)
set(CPACK_PACKAGE_VENDOR Velmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Velmo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for the Velmo business back end")
set(CPACK_PACKAGE_EXECUTABLES velmo Brenvik)
include(CPack)
