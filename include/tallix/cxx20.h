#ifndef TALLIX_CXX20_H_
#define TALLIX_CXX20_H_

// Every C++ header of Tallix includes this one first and declares nothing
// unless TALLIX_CXX20 is 1, so that an older standard gives the one line
// below and not the errors of every declaration after it, whichever header
// a host includes first. The C interface (tallix_c.h) needs none of this.
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) >= 202002L
#define TALLIX_CXX20 1
#else
#define TALLIX_CXX20 0
#error "Tallix needs C++20 or later: compile with -std=c++20 (MSVC: /std:c++20)"
#endif

#endif  // TALLIX_CXX20_H_
