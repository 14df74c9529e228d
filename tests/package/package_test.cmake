# Steps of the package test, run with cmake -P:
#   -DSTEP=install       -DBUILD_DIR= -DPREFIX= -DCONFIG=
#   -DSTEP=consume       -DPREFIX= -DSOURCE_DIR= -DREADME= -DWORK_DIR= -DFIND= -DGENERATOR=
#                        -DCXX_COMPILER= -DBUILD_TYPE=
#   -DSTEP=old_standard  -DPREFIX= -DWORK_DIR= -DCXX_COMPILER=
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  # A build without a build type has an empty configuration, which --config
  # refuses.
  set(config_args)
  if(CONFIG)
    set(config_args --config ${CONFIG})
  endif()
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${config_args})
  foreach(file include/tallix/tallix.h include/tallix/numbers.h)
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
  file(GLOB_RECURSE found_config ${PREFIX}/*/TallixConfig.cmake ${PREFIX}/*/tallix.pc)
  list(LENGTH found_config count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "expected TallixConfig.cmake and tallix.pc, found: ${found_config}")
  endif()
elseif(STEP STREQUAL "consume")
  # The README's examples, each a block marked <!-- example: NAME.cc -->, as
  # they are shown, built as host programs of their own.
  file(REMOVE_RECURSE ${WORK_DIR})
  set(sources ${WORK_DIR}/src)
  file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${sources})
  file(READ ${README} text)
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
    string(FIND "${text}" "```cpp\n" open)
    math(EXPR open "${open} + 7")
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "\n```" close)
    math(EXPR close "${close} + 1")
    string(SUBSTRING "${text}" 0 ${close} code)
    file(WRITE ${sources}/${name} "${code}")
    list(APPEND examples ${name})
  endwhile()
  if(NOT examples STREQUAL "host.cc;evaluate.cc")
    message(FATAL_ERROR "README examples: found '${examples}', expected host.cc and evaluate.cc")
  endif()

  # Only the fresh prefix may satisfy the search: no package registry, and
  # pkg-config looks there first.
  set(ENV{PKG_CONFIG_PATH} "")
  set(build ${WORK_DIR}/build)
  run(${CMAKE_COMMAND} -S ${sources} -B ${build} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      -DTALLIX_CONSUMER_FIND=${FIND})
  run(${CMAKE_COMMAND} --build ${build})

  # Runs a host with ARGN and compares its status and both outputs.
  function(expect program status stdout stderr)
    execute_process(COMMAND ${build}/${program} ${ARGN} RESULT_VARIABLE got_status
                    OUTPUT_VARIABLE got_out ERROR_VARIABLE got_err)
    if(NOT got_status STREQUAL status OR NOT got_out STREQUAL stdout
       OR NOT got_err STREQUAL stderr)
      message(FATAL_ERROR "${program} ${ARGN}: status ${got_status}, stdout '${got_out}', "
                          "stderr '${got_err}'; expected ${status}, '${stdout}', '${stderr}'")
    endif()
    message(STATUS "${program} ${ARGN}: ${got_status} '${got_out}' '${got_err}'")
  endfunction()
  # Both examples answer alike: the value, or the report or the exception
  # (which must not abort the host) and status 1.
  foreach(program host evaluate)
    expect(${program} 0 "201\n" "")
    expect(${program} 0 "33.3333333333\n" "" "A/3")
    expect(${program} 1 "" "error 1: Divide by Zero\n" "1/0")
    expect(${program} 1 "" "error 3: Unrecognized Variable B\n" "B")
    expect(${program} 1 "" "EOverflow: Floating point overflow\n" "1e99")
    expect(${program} 1 "" "EDivByZero: Division by zero\n" "7%0")
  endforeach()
elseif(STEP STREQUAL "old_standard")
  # Below C++20 the one message is the header's own; at C++20 it compiles.
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/host.cc "#include <tallix/tallix.h>\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX_COMPILER} -std=c++17 -fsyntax-only -I${PREFIX}/include
                          ${WORK_DIR}/host.cc
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCHALL "error:" errors "${out}")
  list(LENGTH errors error_count)
  if(status EQUAL 0 OR NOT error_count EQUAL 1
     OR NOT out MATCHES "Tallix needs C\\+\\+20 or later: compile with -std=c\\+\\+20")
    message(FATAL_ERROR "-std=c++17: status ${status}, expected one #error:\n${out}")
  endif()
  run(${CXX_COMPILER} -std=c++20 -fsyntax-only -I${PREFIX}/include ${WORK_DIR}/host.cc)
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
