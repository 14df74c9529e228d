# Finds the interpreter and pybind11 for the Python module and sets
# TALLIX_BUILD_PYTHON (on when both are found, unless given). A fuzzing build
# leaves it out: its library needs the sanitizer runtimes, which a plain
# interpreter does not load before the module.
#
# Debian's python3-dev, pybind11-dev and python3-pytest belong to
# /usr/bin/python3, which an interpreter earlier on PATH (pyenv, a virtualenv)
# may shadow without having them; so that one is the default where it exists.
# -DPython3_EXECUTABLE=... builds for another interpreter.
if((NOT DEFINED TALLIX_BUILD_PYTHON AND NOT TALLIX_BUILD_FUZZERS) OR TALLIX_BUILD_PYTHON)
  if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The interpreter the module is built for")
  endif()
  find_package(Python3 3.8 COMPONENTS Interpreter Development.Module QUIET)
  if(Python3_FOUND)
    find_package(pybind11 2.6 CONFIG QUIET)
  endif()
endif()
set(_tallix_python_default OFF)
if(Python3_FOUND AND pybind11_FOUND AND NOT TALLIX_BUILD_FUZZERS)
  set(_tallix_python_default ON)
endif()
option(TALLIX_BUILD_PYTHON "Build the Python module (on when pybind11 is found)"
       ${_tallix_python_default})
if(TALLIX_BUILD_PYTHON AND NOT (Python3_FOUND AND pybind11_FOUND))
  message(FATAL_ERROR "TALLIX_BUILD_PYTHON needs Python 3 with its headers and pybind11 "
                      "(Debian: python3-dev pybind11-dev)")
endif()
