# What `cmake --install` puts where, and the Debian package CPack makes of it
# (scripts/package). Only the game is installed: the authoring tools, tests and benchmarks stay
# in the build tree.
#
#   bin/leafyard                                  the game
#   share/leafyard/                               its assets (found from bin/ as ../share/leafyard)
#   share/applications/leafyard.desktop           the desktop menu entry
#   share/icons/hicolor/<N>x<N>/apps/leafyard.png the icon, drawn by scripts/make-icon
include(GNUInstallDirs)

set(LEAFYARD_ICON_SIZES 16 22 24 32 48 64 128 256 512)

install(TARGETS leafyard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# From the source tree, not LEAFYARD_ASSET_DIR: a package build points that fallback at the
# installed folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/leafyard)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/leafyard.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS LEAFYARD_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/leafyard-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME leafyard.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leafyard)
set(CPACK_PACKAGE_VENDOR "Leafyard")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person yard-cleaning game")
set(CPACK_PACKAGE_DESCRIPTION
  "Walk a yard of seven areas, pick up the fallen leaves, rake them, tie them into bags and\n\
throw them into the bin for coins; spend the coins on upgrades and tools, and clear the areas\n\
one after another. Keyboard and mouse, a gamepad or a touch screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Leafyard maintainers <maintainers@leafyard.invalid>")
# The libraries the game links are found by dpkg-shlibdeps from the binary itself. What it
# cannot see is listed here: OpenGL is opened at run time (through libepoxy and SDL), and the
# Chinese texts need a CJK font found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
