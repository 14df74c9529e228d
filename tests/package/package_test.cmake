# Steps of the package test, run with cmake -P:
#   -DSTEP=install  -DBUILD_DIR= -DPREFIX= -DCONFIG=
#   -DSTEP=consume  -DPREFIX= -DSOURCE_DIR= -DWORK_DIR= -DFIND= -DGENERATOR= -DCXX_COMPILER=
#                   -DBUILD_TYPE= -DEXPECTED=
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
  file(REMOVE_RECURSE ${WORK_DIR})
  # Only the fresh prefix may satisfy the search: no package registry, and
  # pkg-config looks there first.
  set(ENV{PKG_CONFIG_PATH} "")
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      -DTALLIX_CONSUMER_FIND=${FIND})
  run(${CMAKE_COMMAND} --build ${WORK_DIR})
  execute_process(COMMAND ${WORK_DIR}/consumer RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${EXPECTED}\n" OR NOT err STREQUAL "")
    message(FATAL_ERROR "consumer: status ${status}, stdout '${out}', stderr '${err}', "
                        "expected '${EXPECTED}'")
  endif()
  message(STATUS "consumer (${FIND}) printed ${out}")
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
