# The Debian package: cpack -G DEB in the build folder writes vidmill_<version>_amd64.deb
# from what cmake --install installs under /usr, with the dependencies that
# dpkg-shlibdeps finds in the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vidmill)
set(CPACK_PACKAGE_VENDOR "Vidmill")
set(CPACK_PACKAGE_CONTACT "Vidmill developers <vidmill@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch video converter with a window and a terminal front end")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vidmill converts many video and audio files in one batch with output\n"
  "profiles for devices, discs, the web and audio formats. The window program\n"
  "shows a task list with progress, a preview player and a properties dialog.\n"
  "The terminal front end vidmill-cli converts, probes and lists files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vidmill.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
