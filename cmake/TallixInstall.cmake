# Installs the libraries, their public headers, a CMake package
# (find_package(Tallix) gives tallix::tallix, static, and tallix::tallix_shared),
# a pkg-config file finding either and the tallix program; release builds
# stripped (TallixStrip.cmake).
include(CMakePackageConfigHelpers)

set(TALLIX_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tallix"
    CACHE STRING "Where to install the CMake package, relative to the prefix")
set(TALLIX_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    CACHE STRING "Where to install tallix.pc, relative to the prefix")

set(_tallix_libraries tallix)
if(TARGET tallix_shared)
  list(APPEND _tallix_libraries tallix_shared)
endif()
install(
  TARGETS ${_tallix_libraries}
  EXPORT TallixTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
tallix_install_stripped(tallix ${CMAKE_INSTALL_LIBDIR} Development)
if(TARGET tallix_shared)
  tallix_install_stripped(tallix_shared ${CMAKE_INSTALL_LIBDIR} Runtime)
endif()
install(
  DIRECTORY ${PROJECT_SOURCE_DIR}/include/tallix
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development
  FILES_MATCHING
  PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/tallix/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tallix
        COMPONENT Development)
install(
  EXPORT TallixTargets
  NAMESPACE tallix::
  DESTINATION ${TALLIX_CMAKE_DIR}
  COMPONENT Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TallixConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/TallixConfig.cmake
                              INSTALL_DESTINATION ${TALLIX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TallixConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TallixConfig.cmake
              ${PROJECT_BINARY_DIR}/TallixConfigVersion.cmake
        DESTINATION ${TALLIX_CMAKE_DIR}
        COMPONENT Development)

# The .pc file finds the prefix from its own place, so that it stays right when
# `cmake --install --prefix` moves the installation elsewhere.
function(tallix_pkgconfig_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${TALLIX_PKGCONFIG_DIR}")
  set(TALLIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  # Climb one level per component of the .pc directory: lib/pkgconfig -> ../..
  file(RELATIVE_PATH climb "/prefix/${TALLIX_PKGCONFIG_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" climb "${climb}")
  set(TALLIX_PC_PREFIX "\${pcfiledir}/${climb}")
endif()
tallix_pkgconfig_path(TALLIX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
tallix_pkgconfig_path(TALLIX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
# What linking the static library needs beyond a C link: the C++ runtime the
# library was built with (libstdc++ and libm for GCC).
set(TALLIX_PC_LIBS_PRIVATE)
foreach(lib IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(NOT lib MATCHES "^(c|gcc|gcc_s|gcc_eh)$")
    string(APPEND TALLIX_PC_LIBS_PRIVATE " -l${lib}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tallix.pc.in ${PROJECT_BINARY_DIR}/tallix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tallix.pc
        DESTINATION ${TALLIX_PKGCONFIG_DIR}
        COMPONENT Development)

if(TARGET tallix_cli)
  install(TARGETS tallix_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  tallix_install_stripped(tallix_cli ${CMAKE_INSTALL_BINDIR} Runtime)
endif()
