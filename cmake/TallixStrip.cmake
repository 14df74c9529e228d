# Installs release builds without debug information: after a binary is
# installed, tallix_install_stripped() strips the installed copy (a Debug
# build keeps it whole). The debug information of the shared library and of
# the programs goes, on request, to the component Debug:
# `cmake --install <build> --component Debug` writes it from the build tree
# to lib/debug/.build-id/XX/YYYY.debug, where gdb looks for it by the
# binary's build ID (outside /usr: `set debug-file-directory <prefix>/lib/debug`).
# The static library keeps its symbols, which linking needs, and loses only
# its debug information.
option(TALLIX_INSTALL_STRIP "Strip what a release build installs" ON)

set(_tallix_strip_script ${CMAKE_CURRENT_LIST_DIR}/TallixStripInstalled.cmake)

# `target` was installed to `destination` (relative to the prefix, or
# absolute) by the rule just before, in `component`; EXCLUDE_FROM_ALL after
# them when that rule has it.
function(tallix_install_stripped target destination component)
  set(exclude ${ARGN})
  if(NOT TALLIX_INSTALL_STRIP OR NOT CMAKE_STRIP OR NOT CMAKE_OBJCOPY OR NOT CMAKE_READELF)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(tools "set(TALLIX_STRIP \"${CMAKE_STRIP}\")
set(TALLIX_OBJCOPY \"${CMAKE_OBJCOPY}\")
set(TALLIX_READELF \"${CMAKE_READELF}\")
set(TALLIX_TARGET_TYPE ${type})")
  install(CODE "${tools}
set(TALLIX_STRIP_ACTION strip)
set(TALLIX_INSTALLED \"${destination}/$<TARGET_FILE_NAME:${target}>\")
include(\"${_tallix_strip_script}\")"
          COMPONENT ${component} ${exclude})
  if(NOT type STREQUAL "STATIC_LIBRARY")
    install(CODE "${tools}
set(TALLIX_STRIP_ACTION keep_debug)
set(TALLIX_BUILT \"$<TARGET_FILE:${target}>\")
include(\"${_tallix_strip_script}\")"
            COMPONENT Debug EXCLUDE_FROM_ALL)
  endif()
endfunction()
