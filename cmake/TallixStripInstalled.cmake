# Run by `cmake --install` (see TallixStrip.cmake), with TALLIX_STRIP_ACTION
#   strip       strip the installed TALLIX_INSTALLED (relative to the prefix,
#               or absolute) of the kind TALLIX_TARGET_TYPE
#   keep_debug  write the debug information of the built TALLIX_BUILT to
#               lib/debug/.build-id/ under the prefix
# and the tools TALLIX_STRIP, TALLIX_OBJCOPY and TALLIX_READELF.
if(CMAKE_INSTALL_CONFIG_NAME STREQUAL "Debug")
  return()
endif()

function(tallix_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}: ${status}\n${err}")
  endif()
endfunction()

set(_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(TALLIX_STRIP_ACTION STREQUAL "strip")
  if(IS_ABSOLUTE "${TALLIX_INSTALLED}")
    set(_file "$ENV{DESTDIR}${TALLIX_INSTALLED}")
  else()
    set(_file "${_prefix}/${TALLIX_INSTALLED}")
  endif()
  if(TALLIX_TARGET_TYPE STREQUAL "STATIC_LIBRARY")
    # Linking needs the symbol table.
    set(_how --strip-debug --enable-deterministic-archives)
  elseif(TALLIX_TARGET_TYPE STREQUAL "EXECUTABLE")
    set(_how --strip-all)
  else()
    # The dynamic symbols stay, and with them the exported API.
    set(_how --strip-unneeded)
  endif()
  message(STATUS "Stripping: ${_file}")
  tallix_run(${TALLIX_STRIP} ${_how} ${_file})
elseif(TALLIX_STRIP_ACTION STREQUAL "keep_debug")
  execute_process(COMMAND ${TALLIX_READELF} -n ${TALLIX_BUILT} OUTPUT_VARIABLE _notes)
  if(NOT _notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(WARNING "${TALLIX_BUILT} has no build ID; its debug information is not installed")
    return()
  endif()
  set(_directory "${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
  set(_name "${CMAKE_MATCH_2}.debug")
  # Written beside the binary, then installed as any file is (DESTDIR, the
  # manifest).
  tallix_run(${TALLIX_OBJCOPY} --only-keep-debug --compress-debug-sections ${TALLIX_BUILT}
             ${TALLIX_BUILT}.debug)
  file(INSTALL ${TALLIX_BUILT}.debug DESTINATION "${_directory}" RENAME "${_name}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  message(FATAL_ERROR "unknown TALLIX_STRIP_ACTION '${TALLIX_STRIP_ACTION}'")
endif()
