include(GNUInstallDirs)

# Standard, warnings and include paths for the project's own targets only; the
# flags stay PRIVATE so that nothing leaks into a consumer's build.
function(tallix_target_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
endfunction()
