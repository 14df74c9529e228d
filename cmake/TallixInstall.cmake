# Installation of the library and its CMake package lands with the package work.
