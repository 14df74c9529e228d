# Installs the Python component under a scratch DESTDIR and imports the
# installed module from there (not the build tree's), checking one result.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSITE=... -DPYTHON=... -DOUT=... -P install_test.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${OUT} ${CMAKE_COMMAND} --install
                        ${BUILD_DIR} --component Python COMMAND_ERROR_IS_FATAL ANY)
if(NOT IS_ABSOLUTE "${SITE}")
  set(SITE "${PREFIX}/${SITE}")
endif()
set(site_dir "${OUT}${SITE}")
foreach(file tallix/__init__.py tallix/__init__.pyi tallix/_tallix.pyi tallix/py.typed)
  if(NOT EXISTS "${site_dir}/${file}")
    message(FATAL_ERROR "${file} was not installed into ${site_dir}")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${site_dir} PYTHONNOUSERSITE=1 ${PYTHON} -c
          "import tallix; assert tallix.__file__.startswith('${site_dir}'), tallix.__file__; assert tallix.evaluate('2*(3+4)^2').value == 98"
  COMMAND_ERROR_IS_FATAL ANY)
