# The Debian packages, made by `cpack -G DEB` in a build directory from the
# install rules' components:
#   tallix      Runtime      the program with its man page and completion,
#                            libtallix.so.0, the documentation
#   tallix-dev  Development  the headers, libtallix.a, the libtallix.so link,
#                            the CMake package and tallix.pc
#   tallix-dbg  Debug        the debug information of the program and the
#                            library, by build ID (a RelWithDebInfo build)
# dpkg-shlibdeps finds what the binaries need (Debian: dpkg-dev, file).
set(TALLIX_PACKAGE_MAINTAINER "The Tallix developers"
    CACHE STRING "The Maintainer of the Debian packages: Name <address>")

set(CPACK_PACKAGE_NAME tallix)
set(CPACK_PACKAGE_VENDOR "The Tallix developers")
set(CPACK_PACKAGE_CONTACT "${TALLIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own summary line. CPack puts
# CPACK_PACKAGE_DESCRIPTION_SUMMARY above every one of them, unless that is
# CPack's default text.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)  # the install rules strip (TallixStrip.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Debug)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(_tallix_exact "tallix (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME tallix)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION math)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "Expression calculator with bit-exact 6-byte Real arithmetic
The tallix command-line calculator and libtallix.so.0, the calculator
component for C++ and C hosts, with their documentation.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME tallix-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_tallix_exact}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Tallix calculator component: headers and libraries for C++ and C hosts
The public headers, the static library, the link to the shared one, the
CMake package (find_package(Tallix)) and tallix.pc for pkg-config.")

set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME tallix-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)  # debug information only, no code
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "${_tallix_exact}")
set(CPACK_DEBIAN_DEBUG_DESCRIPTION
    "Tallix calculator: debug information
The debug information of tallix and libtallix.so.0, which gdb finds in
/usr/lib/debug/.build-id by each binary's build ID.")

include(CPack)
