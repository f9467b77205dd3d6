# The Debian package: cpack -G DEB in the build folder (after the build) gives
# kipra-bendera_<version>_<arch>.deb from the install rules of Install.cmake. Its library
# dependencies are computed from the binary (dpkg-shlibdeps), not typed here.
set(CPACK_PACKAGE_NAME kipra-bendera)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${KB_DEVELOPER_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's game about the flags of the world")
set(CPACK_PACKAGE_DESCRIPTION
    "Kipra Bendera teaches the flags of 188 countries: browse them by continent and region and\n"
    "hear each name spoken in Indonesian or English, play a 60-second flag quiz and a\n"
    "120-second flag memory game, and earn stars and high scores. Parents reach the settings\n"
    "through a parental gate. Sends nothing anywhere and needs no network.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kipra-bendera)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KB_DEVELOPER_NAME} <games@nuvikworks.invalid>" CACHE STRING
    "The package's maintainer")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KB_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Java host is loaded at run time when a Java runtime is there (ads, analytics and store
# links on the desktop); the game runs without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openjdk-17-jre-headless")
# Opening pages and mail from the parents' area.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

set(CPACK_GENERATOR DEB)
include(CPack)
