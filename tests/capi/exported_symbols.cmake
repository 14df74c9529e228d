# Checks what libtallix.so exports, run with cmake -P:
#   -DLIBRARY=libtallix.so -DHEADER=tallix_c.h -DNM=nm -DREADELF=readelf -DSONAME=libtallix.so.0
# Its SONAME; every C function that the header declares, and no other one;
# and beside them only the tallix:: C++ API (its classes' vtables and type
# information included), nothing of tallix::detail or of the standard library.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "${LIBRARY}: expected the SONAME ${SONAME}:\n${dynamic}")
endif()

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")

set(c_functions)
set(unexpected)
foreach(line IN LISTS lines)
  # "ADDRESS TYPE NAME"
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_2}")
  if(name MATCHES "^tallix_[a-z0-9_]+$")
    list(APPEND c_functions ${name})
  elseif(name MATCHES "tallix::detail::" OR NOT name MATCHES
                                              "^((typeinfo|typeinfo name|vtable) for )?tallix::")
    list(APPEND unexpected "${name}")
  endif()
endforeach()
if(unexpected)
  list(JOIN unexpected "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} exports more than the public API:\n  ${shown}")
endif()

file(READ ${HEADER} header)
# Declarations start a line, comments and examples do not.
string(REGEX MATCHALL "\n[A-Za-z_][^;(\n]*[ *](tallix_[a-z0-9_]+)\\(" declarations "${header}")
set(declared)
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*[ *](tallix_[a-z0-9_]+)\\($" "\\1" name "${declaration}")
  list(APPEND declared ${name})
endforeach()
list(SORT declared)
list(SORT c_functions)
if(NOT declared STREQUAL c_functions)
  message(FATAL_ERROR "C functions exported: ${c_functions}\ndeclared in ${HEADER}: ${declared}")
endif()
list(LENGTH declared count)
message(STATUS "${LIBRARY}: ${SONAME}, ${count} C functions and the tallix:: C++ API")
