# Installs the libraries, their public headers, a CMake package
# (find_package(Tallix) gives tallix::tallix, static, and tallix::tallix_shared),
# a pkg-config file finding either, the tallix program with its man page and
# bash completion, and the documentation; release builds stripped
# (TallixStrip.cmake).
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
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND TALLIX_PC_LIBS_PRIVATE " ${CMAKE_THREAD_LIBS_INIT}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tallix.pc.in ${PROJECT_BINARY_DIR}/tallix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tallix.pc
        DESTINATION ${TALLIX_PKGCONFIG_DIR}
        COMPONENT Development)

if(TARGET tallix_cli)
  install(TARGETS tallix_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  tallix_install_stripped(tallix_cli ${CMAKE_INSTALL_BINDIR} Runtime)

  # The man page is the program's --help, which help2man turns into one at
  # build time, with the sections of tallix.h2m; gzipped as Debian keeps them.
  find_program(TALLIX_HELP2MAN help2man)
  find_program(TALLIX_GZIP gzip)
  if(TALLIX_HELP2MAN AND TALLIX_GZIP AND NOT CMAKE_CROSSCOMPILING)
    set(_h2m ${PROJECT_SOURCE_DIR}/cli/man/tallix.h2m)
    set(_man ${PROJECT_BINARY_DIR}/man/tallix.1)
    add_custom_command(
      OUTPUT ${_man}.gz
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${TALLIX_HELP2MAN} --no-info --include=${_h2m}
              --output=${_man} $<TARGET_FILE:tallix_cli>
      COMMAND ${TALLIX_GZIP} -9nf ${_man}
      DEPENDS tallix_cli ${_h2m}
      COMMENT "Writing the man page tallix.1 from tallix --help"
      VERBATIM)
    add_custom_target(tallix_man ALL DEPENDS ${_man}.gz)
    install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
  else()
    message(STATUS "help2man not found (Debian: help2man): tallix is installed without a man page")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/cli/completion/tallix.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME tallix
          COMPONENT Runtime)
endif()

set(TALLIX_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/tallix"
    CACHE STRING "Where to install the documentation, relative to the prefix")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${TALLIX_DOC_DIR}
        COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
        DESTINATION ${TALLIX_DOC_DIR}/docs
        COMPONENT Runtime)

include(TallixPackage)
