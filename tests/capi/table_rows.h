#ifndef TESTS_CAPI_TABLE_ROWS_H_
#define TESTS_CAPI_TABLE_ROWS_H_

/* The rows of the C++ Calculate tables, as tallix_table_dump writes them
   (tests/component/table_dump.cc, which writes the fields in this order):
   each row's host and its whole expected outcome. */

#include <stddef.h>

struct table_text {
  const char* bytes;
  size_t length;
};

struct table_variable {
  struct table_text name;
  unsigned char real[6];
};

struct table_row {
  const char* name; /* "Suite/Row" */
  struct table_text expression;
  /* The host. */
  int has_handler; /* 0: no lookup is set */
  const struct table_variable* variables;
  size_t variable_count;
  int lazy; /* other names are accepted without a value written */
  unsigned long long max_work;
  const struct table_text* before; /* calculated first on the same calculator */
  size_t before_count;
  /* The outcome. */
  unsigned char value[6];
  /* "get NAME ok", "get NAME refused", "error N TEXT", each ending in
     " [flagged]" when it came with the error flag set. */
  const struct table_text* events;
  size_t event_count;
  struct table_text expression_after;
  struct table_text exception; /* "EOverflow: Floating point overflow", or "" */
  int failed;                  /* the error flag */
  int error_number;
  struct table_text error_text;
};

extern const struct table_row table_rows[];
extern const size_t table_row_count;

#endif /* TESTS_CAPI_TABLE_ROWS_H_ */
