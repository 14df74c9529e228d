/* The rows of the C++ Calculate tables through the C interface: on a
   calculator handle, with the whole sequence of events, the value, the
   expression afterwards, the error fields and the status; and through
   tallix_evaluate where it can show the row (one calculation, a lookup that
   answers every name), with the reports, the value, its text and the status.
   The handle's lookup answers with the 6 bytes, tallix_evaluate's with a
   double, so both kinds of answer run every row. */
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "table_rows.h"
#include "tallix/tallix_c.h"

#define MAX_EVENTS 64
#define MAX_EVENT_LENGTH 512

/* What the callbacks saw, in the notation of the rows. */
struct recorder {
  const struct table_row* row;
  tallix_calculator* calc; /* for the flag; NULL in tallix_evaluate */
  char events[MAX_EVENTS][MAX_EVENT_LENGTH];
  size_t lengths[MAX_EVENTS];
  size_t count;
  int overflowed;
};

static void record(struct recorder* r, const char* head, const char* bytes, size_t length,
                   const char* tail) {
  const char* flag = r->calc != NULL && tallix_error_flag(r->calc) ? " [flagged]" : "";
  char* out;
  size_t head_length = strlen(head), tail_length = strlen(tail), flag_length = strlen(flag);
  if (r->count == MAX_EVENTS ||
      head_length + length + tail_length + flag_length > MAX_EVENT_LENGTH) {
    r->overflowed = 1;
    return;
  }
  out = r->events[r->count];
  memcpy(out, head, head_length);
  memcpy(out + head_length, bytes, length);
  memcpy(out + head_length + length, tail, tail_length);
  memcpy(out + head_length + length + tail_length, flag, flag_length);
  r->lengths[r->count++] = head_length + length + tail_length + flag_length;
}

static const struct table_variable* find(const struct table_row* row, const char* name,
                                         size_t length) {
  size_t i;
  for (i = 0; i < row->variable_count; ++i) {
    const struct table_text* n = &row->variables[i].name;
    if (n->length == length && memcmp(n->bytes, name, length) == 0) return &row->variables[i];
  }
  return NULL;
}

/* The tables' host: its names, and for a lazy host every other name
   accepted with the value left as it was. */
static int lookup_real(void* user, const char* name, size_t length, tallix_real* real,
                       double* number) {
  struct recorder* r = (struct recorder*)user;
  const struct table_variable* v = find(r->row, name, length);
  int answer = TALLIX_REFUSE;
  (void)number;
  if (v != NULL) {
    memcpy(real->bytes, v->real, 6);
    answer = TALLIX_ANSWER_REAL;
  } else if (r->row->lazy) {
    answer = TALLIX_ANSWER_REAL;
  }
  record(r, "get ", name, length, answer == TALLIX_REFUSE ? " refused" : " ok");
  return answer;
}

static int lookup_double(void* user, const char* name, size_t length, tallix_real* real,
                         double* number) {
  struct recorder* r = (struct recorder*)user;
  const struct table_variable* v = find(r->row, name, length);
  tallix_real bytes;
  (void)real;
  record(r, "get ", name, length, v != NULL ? " ok" : " refused");
  if (v == NULL) return TALLIX_REFUSE;
  memcpy(bytes.bytes, v->real, 6);
  *number = tallix_real_to_double(bytes);
  return TALLIX_ANSWER_DOUBLE;
}

static void on_error(void* user, int number, const char* text, size_t length) {
  char head[32];
  sprintf(head, "error %d ", number);
  record((struct recorder*)user, head, text, length, "");
}

/* The status that the row's exception (or its flag) comes to. */
static tallix_status expected_status(const struct table_row* row) {
  static const char overflow[] = "EOverflow: Floating point overflow";
  static const char div_by_zero[] = "EDivByZero: Division by zero";
  const struct table_text* e = &row->exception;
  if (e->length == 0) return row->failed ? TALLIX_FAILED : TALLIX_OK;
  if (e->length == strlen(overflow) && memcmp(e->bytes, overflow, e->length) == 0) {
    return TALLIX_OVERFLOW;
  }
  if (e->length == strlen(div_by_zero) && memcmp(e->bytes, div_by_zero, e->length) == 0) {
    return TALLIX_DIVISION_BY_ZERO;
  }
  return -1; /* an exception the C interface has no status for */
}

/* The status text is the exception's message. */
static void check_status_text(const struct table_row* row, tallix_status status) {
  const char* text = tallix_status_text(status);
  const char* colon = memchr(row->exception.bytes, ':', row->exception.length);
  if (row->exception.length == 0) return;
  CHECK(row->name, colon != NULL);
  if (colon != NULL) {
    const size_t at = (size_t)(colon - row->exception.bytes) + 2;
    CHECK_TEXT(row->name, row->exception.bytes + at, row->exception.length - at, text);
  }
}

/* The length of an event without its " [flagged]". */
static size_t unflagged_length(const struct table_text* event) {
  static const char flag[] = " [flagged]";
  const size_t n = sizeof flag - 1;
  if (event->length >= n && memcmp(event->bytes + event->length - n, flag, n) == 0) {
    return event->length - n;
  }
  return event->length;
}

static void check_value(const struct table_row* row, tallix_real got, double got_double) {
  tallix_real expected;
  memcpy(expected.bytes, row->value, 6);
  CHECK_BYTES(row->name, (const char*)got.bytes, 6, (const char*)expected.bytes, 6);
  CHECK(row->name, got_double == tallix_real_to_double(expected));
}

static void run_on_handle(const struct table_row* row) {
  struct recorder* r = calloc(1, sizeof *r);
  tallix_calculator* calc = tallix_create();
  tallix_status status;
  size_t i, length;
  const char* text;
  if (!CHECK(row->name, r != NULL && calc != NULL)) goto done;
  r->row = row;
  r->calc = calc;
  if (row->has_handler) tallix_set_lookup(calc, lookup_real, r);
  tallix_set_error_handler(calc, on_error, r);
  tallix_set_max_work(calc, row->max_work);
  tallix_set_thousands_separator(calc, ',');
  for (i = 0; i < row->before_count; ++i) {
    tallix_set_expression(calc, row->before[i].bytes, row->before[i].length);
    tallix_calculate(calc);
  }
  r->count = 0;
  CHECK(row->name,
        tallix_set_expression(calc, row->expression.bytes, row->expression.length) == TALLIX_OK);
  status = tallix_calculate(calc);

  CHECK(row->name, status == expected_status(row));
  check_status_text(row, status);
  CHECK(row->name, !r->overflowed);
  CHECK(row->name, r->count == row->event_count);
  for (i = 0; i < r->count && i < row->event_count; ++i) {
    CHECK_BYTES(row->name, r->events[i], r->lengths[i], row->events[i].bytes,
                row->events[i].length);
  }
  check_value(row, tallix_value_real(calc), tallix_value(calc));
  text = tallix_expression(calc, &length);
  CHECK_BYTES(row->name, text, length, row->expression_after.bytes, row->expression_after.length);
  CHECK(row->name, text[length] == '\0');
  CHECK(row->name, tallix_error_flag(calc) == row->failed);
  CHECK(row->name, tallix_error_number(calc) == row->error_number);
  text = tallix_error_text(calc, &length);
  CHECK_BYTES(row->name, text, length, row->error_text.bytes, row->error_text.length);
done:
  tallix_free(calc);
  free(r);
}

/* A result shows the reports in order, the value, its text and the status,
   not how the reports came among the answers, nor the flag. */
static void check_result(const struct table_row* row, const tallix_result* result) {
  size_t i, reports = 0, length;
  char expected_text[TALLIX_NUMBER_TEXT_SIZE];
  const char* text;
  CHECK(row->name, tallix_result_status(result) == expected_status(row));
  for (i = 0; i < row->event_count; ++i) {
    const char* event = row->events[i].bytes;
    const size_t event_length = unflagged_length(&row->events[i]);
    if (memcmp(event, "error ", 6) == 0) {
      /* "error N TEXT" */
      const char* number_end = memchr(event + 6, ' ', event_length - 6);
      const size_t at = (size_t)(number_end - event) + 1;
      CHECK(row->name, tallix_result_report_number(result, reports) == atoi(event + 6));
      text = tallix_result_report_text(result, reports, &length);
      CHECK_BYTES(row->name, text, length, event + at, event_length - at);
      ++reports;
    }
  }
  CHECK(row->name, tallix_result_report_count(result) == reports);
  check_value(row, tallix_result_value_real(result), tallix_result_value(result));
  tallix_format(tallix_result_value_real(result), 12, '.', expected_text, sizeof expected_text);
  text = tallix_result_text(result, &length);
  CHECK_TEXT(row->name, text, length, expected_text);
}

/* Through tallix_evaluate, the lookup is asked in the row's order. */
static void run_evaluate(const struct table_row* row) {
  struct recorder* r = calloc(1, sizeof *r);
  tallix_options options;
  tallix_result* result = NULL;
  size_t i, gets = 0;
  if (!CHECK(row->name, r != NULL)) goto done;
  r->row = row;
  memset(&options, 0, sizeof options);
  options.decimal_separator = '.';
  options.thousands_separator = ',';
  options.max_work = row->max_work;
  result =
      tallix_evaluate(row->expression.bytes, row->expression.length, lookup_double, r, &options);
  if (!CHECK(row->name, result != NULL)) goto done;
  check_result(row, result);
  CHECK(row->name, !r->overflowed);
  for (i = 0; i < row->event_count; ++i) {
    const char* event = row->events[i].bytes;
    if (memcmp(event, "get ", 4) != 0) continue;
    if (CHECK(row->name, gets < r->count)) {
      CHECK_BYTES(row->name, r->events[gets], r->lengths[gets], event,
                  unflagged_length(&row->events[i]));
    }
    ++gets;
  }
  CHECK(row->name, r->count == gets);
done:
  tallix_result_free(result);
  free(r);
}

/* Whether the formula holds the name of each "get NAME ok|refused" event:
   a text that does not compile may ask for names that its rewriting makes
   ("1E" in "1E-5<1E-"), which values by position cannot answer. */
static int names_cover_the_gets(const struct table_row* row, const tallix_formula* formula) {
  size_t i, j;
  for (i = 0; i < row->event_count; ++i) {
    const char* event = row->events[i].bytes;
    size_t length = unflagged_length(&row->events[i]);
    int found = 0;
    if (memcmp(event, "get ", 4) != 0) continue;
    length -= 4 + (memcmp(event + length - 3, " ok", 3) == 0 ? 3 : 8); /* " refused" */
    for (j = 0; j < tallix_formula_name_count(formula) && !found; ++j) {
      size_t name_length;
      const char* name = tallix_formula_name(formula, j, &name_length);
      found = name_length == length && memcmp(name, event + 4, length) == 0;
    }
    if (!found) return 0;
  }
  return 1;
}

/* The row through a compiled formula, with its known names' values by
   position, calculated twice as doubles and once as the 6 bytes: each time
   the reports, the value, its text and the status of the row. By position a
   name can be refused only when no known one follows it, so rows where one
   does are left out, and those that ask for names the formula does not hold;
   1 when the row ran. */
static int run_formula(const struct table_row* row) {
  tallix_options options;
  tallix_formula* formula;
  double numbers[16];
  tallix_real reals[16];
  size_t count = 0, names, i;
  int round, ran = 0;
  memset(&options, 0, sizeof options);
  options.decimal_separator = '.';
  options.thousands_separator = ',';
  options.max_work = row->max_work;
  formula = tallix_compile(row->expression.bytes, row->expression.length, &options);
  if (!CHECK(row->name, formula != NULL)) return 0;
  names = tallix_formula_name_count(formula);
  if (!names_cover_the_gets(row, formula)) goto done;
  for (i = 0; i < names && i < 16; ++i) {
    size_t length;
    const char* name = tallix_formula_name(formula, i, &length);
    const struct table_variable* v = find(row, name, length);
    if (v == NULL) break;
    memcpy(reals[i].bytes, v->real, 6);
    numbers[i] = tallix_real_to_double(reals[i]);
    ++count;
  }
  for (i = count; i < names; ++i) {
    size_t length;
    const char* name = tallix_formula_name(formula, i, &length);
    if (i >= 16 || find(row, name, length) != NULL) goto done;
  }
  for (round = 0; round < 3; ++round) {
    tallix_result* result = round < 2 ? tallix_formula_evaluate(formula, numbers, count)
                                      : tallix_formula_evaluate_real(formula, reals, count);
    if (!CHECK(row->name, result != NULL)) goto done;
    check_result(row, result);
    tallix_result_free(result);
  }
  ran = 1;
done:
  tallix_formula_free(formula);
  return ran;
}

int main(void) {
  size_t i, evaluated = 0, compiled = 0;
  for (i = 0; i < table_row_count; ++i) {
    const struct table_row* row = &table_rows[i];
    run_on_handle(row);
    if (row->before_count == 0 && row->has_handler && !row->lazy) {
      run_evaluate(row);
      ++evaluated;
      compiled += run_formula(row);
    }
  }
  /* Every table is here, with rows for each kind of host. */
  CHECK("rows", table_row_count > 200 && evaluated > 100 && compiled > 100);
  printf("%u rows on a handle, %u through tallix_evaluate, %u through a formula: %d failures\n",
         (unsigned)table_row_count, (unsigned)evaluated, (unsigned)compiled, check_failures());
  return check_failures() != 0;
}
