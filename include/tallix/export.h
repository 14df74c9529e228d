#ifndef TALLIX_EXPORT_H_
#define TALLIX_EXPORT_H_

/* TALLIX_EXPORT marks what the shared library exports: the public C++ API and
   the C functions. The library is compiled with hidden visibility, so that
   everything else stays inside it. A Windows host of the DLL defines
   TALLIX_SHARED (the CMake target tallix::tallix_shared does). Valid C and C++. */
#if defined(_WIN32)
#if defined(TALLIX_BUILDING_LIBRARY)
#define TALLIX_EXPORT __declspec(dllexport)
#elif defined(TALLIX_SHARED)
#define TALLIX_EXPORT __declspec(dllimport)
#else
#define TALLIX_EXPORT
#endif
#elif defined(__GNUC__)
#define TALLIX_EXPORT __attribute__((visibility("default")))
#else
#define TALLIX_EXPORT
#endif

#endif /* TALLIX_EXPORT_H_ */
