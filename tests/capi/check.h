#ifndef TESTS_CAPI_CHECK_H_
#define TESTS_CAPI_CHECK_H_

/* The few checks the C tests need: each failure is printed with where it
   happened and counted; main returns check_failures() != 0. */

#include <stdio.h>
#include <string.h>

static int check_failure_count = 0;

static inline int check_report(int ok, const char* file, int line, const char* what,
                               const char* context) {
  if (!ok) {
    ++check_failure_count;
    fprintf(stderr, "%s:%d: %s%s%s\n", file, line, context ? context : "", context ? ": " : "",
            what);
  }
  return ok;
}

/* Checks `condition`; `context` (a string or NULL) names the case. */
#define CHECK(context, condition) \
  check_report((condition) ? 1 : 0, __FILE__, __LINE__, #condition, (context))

/* Checks that `length` bytes at `got` are the `expected_length` bytes at
   `expected`, and shows both when not. */
static inline int check_bytes(const char* got, size_t length, const char* expected,
                              size_t expected_length, const char* file, int line,
                              const char* context) {
  size_t i;
  if (length == expected_length && (length == 0 || memcmp(got, expected, length) == 0)) return 1;
  ++check_failure_count;
  fprintf(stderr, "%s:%d: %s: got '", file, line, context ? context : "");
  for (i = 0; i < length; ++i) {
    const unsigned char c = (unsigned char)got[i];
    fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
  }
  fprintf(stderr, "', expected '");
  for (i = 0; i < expected_length; ++i) {
    const unsigned char c = (unsigned char)expected[i];
    fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
  }
  fprintf(stderr, "'\n");
  return 0;
}

#define CHECK_BYTES(context, got, length, expected, expected_length) \
  check_bytes((got), (length), (expected), (expected_length), __FILE__, __LINE__, (context))

/* The same for a NUL-terminated expected text. */
#define CHECK_TEXT(context, got, length, expected) \
  check_bytes((got), (length), (expected), strlen(expected), __FILE__, __LINE__, (context))

static inline int check_failures(void) { return check_failure_count; }

#endif /* TESTS_CAPI_CHECK_H_ */
