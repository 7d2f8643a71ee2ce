# What `cmake --install` puts where, and the Debian package made from it (cpack -G DEB).
#   bin/clearround                                  the game
#   share/clearround/                               its content (found beside bin/, see
#                                                   src/platform/app/content_location.h)
#   share/applications/, share/metainfo/            the menu entry and the AppStream description
#   share/icons/hicolor/{NxN,scalable}/apps/        the icon (tools/desktop/make_icons.py)
include(GNUInstallDirs)

set(CR_APP_ID org.clearround.Clearround)
install(TARGETS clearround RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/clearround)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${CR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${CR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${size}x${size}/clearround.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/clearround.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The package's library dependencies are read from what the game links (dpkg-shlibdeps). EGL, GL ES
# and their Mesa drivers are loaded at run time (by libepoxy and SDL), not linked, so they are
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME clearround)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Clearround developers <dev@clearround.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D show-jumping game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ride ten show-jumping courses against the clock. Pick a horse and a course, clear the hurdles and reach the finish in time; keyboard, mouse, touch and gamepads are supported.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgles2, libegl-mesa0, libgl1-mesa-dri")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
