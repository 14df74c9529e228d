# Steps of the package test, run with cmake -P:
#   -DSTEP=install       -DBUILD_DIR= -DPREFIX= -DCONFIG= -DSTRIP= -DPROGRAM= -DMAN_PAGE=
#                        -DREADELF=
#   -DSTEP=consume       -DPREFIX= -DSOURCE_DIR= -DDOCS_ROOT= -DWORK_DIR= -DFIND= -DLINK=
#                        -DGENERATOR= -DCXX_COMPILER= -DBUILD_TYPE= -DREADELF=
#   -DSTEP=ctypes        -DPREFIX= -DDOCS_ROOT= -DWORK_DIR= -DPYTHON=
#   -DSTEP=old_standard  -DPREFIX= -DWORK_DIR= -DCXX_COMPILER=
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
endfunction()

# Writes the examples of the README and of docs/*.md under `root`, each a
# block marked <!-- example: NAME -->, as they are shown, into `dir`, and
# checks that they are all there, each once.
function(write_examples root dir)
  file(GLOB documents ${root}/docs/*.md)
  list(SORT documents)
  set(text)
  foreach(document ${root}/README.md ${documents})
    file(READ ${document} document_text)
    string(APPEND text "${document_text}\n")
  endforeach()
  set(examples)
  while(TRUE)
    string(FIND "${text}" "<!-- example: " at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR at "${at} + 14")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" " -->" end)
    string(SUBSTRING "${text}" 0 ${end} name)
    # The code starts on the line after the fence (```cpp, ```c, ```python).
    string(FIND "${text}" "```" open)
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "\n" open)
    math(EXPR open "${open} + 1")
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "\n```" close)
    math(EXPR close "${close} + 1")
    string(SUBSTRING "${text}" 0 ${close} code)
    file(WRITE ${dir}/${name} "${code}")
    list(APPEND examples ${name})
  endwhile()
  list(SORT examples)
  if(NOT examples STREQUAL "ctypes_host.py;evaluate.cc;host.c;host.cc")
    message(FATAL_ERROR "examples in the documents: found '${examples}', expected "
                        "ctypes_host.py, evaluate.cc, host.c and host.cc")
  endif()
endfunction()

# Runs `command` and compares its status and both outputs.
function(expect_run name status stdout stderr)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE got_status OUTPUT_VARIABLE got_out
                  ERROR_VARIABLE got_err)
  if(NOT got_status STREQUAL status OR NOT got_out STREQUAL stdout OR NOT got_err STREQUAL stderr)
    message(FATAL_ERROR "${name}: status ${got_status}, stdout '${got_out}', "
                        "stderr '${got_err}'; expected ${status}, '${stdout}', '${stderr}'")
  endif()
  message(STATUS "${name}: ${got_status} '${got_out}' '${got_err}'")
endfunction()

# Runs a host of the documents on the texts they show it with: the value, or
# the report, or the exception (which must not abort the host) as
# `overflow` and `div_by_zero` say it, and status 1.
function(expect_host name overflow div_by_zero)
  expect_run(${name} 0 "201\n" "" ${ARGN})
  expect_run(${name} 0 "33.3333333333\n" "" ${ARGN} "A/3")
  expect_run(${name} 1 "" "error 1: Divide by Zero\n" ${ARGN} "1/0")
  expect_run(${name} 1 "" "error 3: Unrecognized Variable B\n" ${ARGN} "B")
  expect_run(${name} 1 "" "${overflow}" ${ARGN} "1e99")
  expect_run(${name} 1 "" "${div_by_zero}" ${ARGN} "7%0")
endfunction()

# The C hosts show an exception by its status's text, the C++ ones by its
# class and message.
set(c_overflow "Floating point overflow\n")
set(c_div_by_zero "Division by zero\n")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  # A build without a build type has an empty configuration, which --config
  # refuses.
  set(config_args)
  if(CONFIG)
    set(config_args --config ${CONFIG})
  endif()
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${config_args})
  foreach(file include/tallix/tallix.h include/tallix/numbers.h include/tallix/tallix_c.h
               include/tallix/export.h include/tallix/version.h)
    if(NOT EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  # The extended arithmetic and the conversions are the library's own.
  foreach(file include/tallix/ext_f80.h include/tallix/load_store.h include/tallix/scan_number.h)
    if(EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "an internal header is installed: ${file}")
    endif()
  endforeach()
  # The static library and the shared one with its versioned names.
  foreach(library libtallix.a libtallix.so libtallix.so.0)
    file(GLOB_RECURSE found ${PREFIX}/*/${library})
    if(NOT found)
      message(FATAL_ERROR "not installed: ${library}")
    endif()
  endforeach()
  # The program's man page (with help2man) and completion, and the documentation.
  set(program_files)
  if(PROGRAM)
    list(APPEND program_files bin/tallix share/bash-completion/completions/tallix)
  endif()
  if(MAN_PAGE)
    list(APPEND program_files share/man/man1/tallix.1.gz)
  endif()
  foreach(file ${program_files} share/doc/tallix/README.md share/doc/tallix/LICENSE
               share/doc/tallix/docs/library.md)
    if(NOT EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  file(GLOB_RECURSE found_config ${PREFIX}/*/TallixConfig.cmake ${PREFIX}/*/tallix.pc)
  list(LENGTH found_config count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "expected TallixConfig.cmake and tallix.pc, found: ${found_config}")
  endif()

  # A release build installs its binaries without debug information, which
  # the component Debug holds, found by each binary's build ID.
  if(STRIP AND NOT CONFIG STREQUAL "Debug")
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component Debug
        ${config_args})
    file(GLOB_RECURSE binaries ${PREFIX}/lib*/libtallix.a ${PREFIX}/lib*/libtallix.so.*.*
         ${PREFIX}/bin/tallix)
    foreach(binary IN LISTS binaries)
      execute_process(COMMAND ${READELF} -S -W ${binary} OUTPUT_VARIABLE sections)
      if(sections MATCHES "\\.debug_info")
        message(FATAL_ERROR "installed with debug information: ${binary}")
      endif()
      if(binary MATCHES "\\.a$")
        continue()
      endif()
      execute_process(COMMAND ${READELF} -n ${binary} OUTPUT_VARIABLE notes)
      if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "no build ID: ${binary}")
      endif()
      set(debug ${PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
      execute_process(COMMAND ${READELF} -S -W ${debug} OUTPUT_VARIABLE sections)
      if(NOT sections MATCHES "\\.debug_info")
        message(FATAL_ERROR "no debug information for ${binary} in ${debug}")
      endif()
    endforeach()
    list(LENGTH binaries count)
    if(count LESS 2)
      message(FATAL_ERROR "expected the libraries (and tallix), found: ${binaries}")
    endif()
  endif()
elseif(STEP STREQUAL "consume")
  file(REMOVE_RECURSE ${WORK_DIR})
  set(sources ${WORK_DIR}/src)
  file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${sources})
  write_examples(${DOCS_ROOT} ${sources})

  # Only the fresh prefix may satisfy the search: no package registry, and
  # pkg-config looks there first.
  set(ENV{PKG_CONFIG_PATH} "")
  set(build ${WORK_DIR}/build)
  run(${CMAKE_COMMAND} -S ${sources} -B ${build} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      -DTALLIX_CONSUMER_FIND=${FIND} -DTALLIX_CONSUMER_LINK=${LINK})
  run(${CMAKE_COMMAND} --build ${build})

  # Each host is linked as asked: against libtallix.so.0, or with the
  # library inside it.
  foreach(program host_cc evaluate_cc host_c)
    execute_process(COMMAND ${READELF} -d ${build}/${program} OUTPUT_VARIABLE dynamic)
    string(FIND "${dynamic}" "[libtallix.so.0]" needed)
    if(LINK STREQUAL "shared" AND needed EQUAL -1 OR LINK STREQUAL "static" AND needed GREATER -1)
      message(FATAL_ERROR "${program} is not linked ${LINK}:\n${dynamic}")
    endif()
  endforeach()

  foreach(program host_cc evaluate_cc)
    expect_host(${program} "EOverflow: Floating point overflow\n"
                "EDivByZero: Division by zero\n" ${build}/${program})
  endforeach()
  expect_host(host_c "${c_overflow}" "${c_div_by_zero}" ${build}/host_c)
elseif(STEP STREQUAL "ctypes")
  # The ctypes example answers as the C host, run as the documents show it:
  # pkg-config (through PKG_CONFIG_PATH) finds the installed library, with
  # nothing on the loader's path.
  file(REMOVE_RECURSE ${WORK_DIR})
  write_examples(${DOCS_ROOT} ${WORK_DIR})
  file(GLOB_RECURSE pc_file ${PREFIX}/*/tallix.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  unset(ENV{LD_LIBRARY_PATH})
  expect_host(ctypes_host.py "${c_overflow}" "${c_div_by_zero}" ${PYTHON}
              ${WORK_DIR}/ctypes_host.py)
elseif(STEP STREQUAL "old_standard")
  # Below C++20 the one message is the headers' own, whichever C++ header a
  # host includes; at C++20 each compiles on its own.
  file(REMOVE_RECURSE ${WORK_DIR})
  file(GLOB headers RELATIVE ${PREFIX}/include ${PREFIX}/include/tallix/*.h)
  list(REMOVE_ITEM headers tallix/tallix_c.h tallix/export.h tallix/version.h)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    file(WRITE ${WORK_DIR}/${name}.cc "#include <${header}>\nint main() { return 0; }\n")
    execute_process(COMMAND ${CXX_COMPILER} -std=c++17 -fsyntax-only -I${PREFIX}/include
                            ${WORK_DIR}/${name}.cc
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX MATCHALL "(error|warning):" diagnostics "${out}")
    list(LENGTH diagnostics diagnostic_count)
    if(status EQUAL 0 OR NOT diagnostic_count EQUAL 1
       OR NOT out MATCHES "Tallix needs C\\+\\+20 or later: compile with -std=c\\+\\+20")
      message(FATAL_ERROR "${header} with -std=c++17: status ${status}, expected one #error:\n"
                          "${out}")
    endif()
    run(${CXX_COMPILER} -std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only
        -I${PREFIX}/include ${WORK_DIR}/${name}.cc)
  endforeach()
  # The C interface needs no C++20: C++98 takes its header, without a warning.
  file(WRITE ${WORK_DIR}/c_host.cc
       "#include <tallix/tallix_c.h>\nint main() { return tallix_version() == 0; }\n")
  run(${CXX_COMPILER} -std=c++98 -Wall -Wextra -pedantic -Werror -fsyntax-only
      -I${PREFIX}/include ${WORK_DIR}/c_host.cc)
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
