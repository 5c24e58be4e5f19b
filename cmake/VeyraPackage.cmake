# The Debian package (scripts/package.sh runs cpack): everything the install
# rules place, under /usr, with the dependencies read off the shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veyracontrol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VeyraControl developers")
set(CPACK_PACKAGE_CONTACT "VeyraControl developers <veyracontrol@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "management console for fingerprint and card access readers")
set(CPACK_PACKAGE_DESCRIPTION
  "VeyraControl keeps a register of access readers, talks to them over RS232,\nRS485 or USB, reads and changes their settings, enrols cards and\nfingerprints, copies templates between readers and the PC and keeps a\ndirectory of users with photos. veyractl does the same from scripts;\nveyra-reader-sim simulates readers on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/veyracontrol")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Our own scripts reload the udev rules; they also keep CPack from adding
# ldconfig calls for the language modules, which are loaded by path.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/resources/debian/postinst ${PROJECT_SOURCE_DIR}/resources/debian/postrm)
include(CPack)
