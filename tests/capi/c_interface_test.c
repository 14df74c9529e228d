/* What the C interface adds to the calculator: the lookup's kinds of answer
   on a handle and in one call, the options, the texts with any bytes, the
   number functions, and how NULL and out-of-range arguments are met. The
   calculations themselves are checked by calculate_table_test.c. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "check.h"
#include "tallix/tallix_c.h"

/* The bytes are cleared first, so a number that the conversion refuses gives a Real of 0 instead
   of undefined bytes. The status is dropped, so callers pass numbers within the range. */
static tallix_real real_of(double d) {
  tallix_real r;
  memset(&r, 0, sizeof r);
  tallix_real_from_double(d, &r);
  return r;
}

/* ---- The lookup's answers ---- */

struct answer_case {
  const char* name;
  int answer;    /* what the lookup returns for "B" */
  double number; /* written to *number for TALLIX_ANSWER_DOUBLE */
  tallix_status status;
  double value;    /* of "B*2" */
  int report;      /* the one report's number, or 0 */
  int asked_again; /* "B*B": whether the lookup is asked the second time */
};

/* The 0.1 of the third case becomes a Real before it is doubled, hence 0.20000000000004547 and not
   0.2. Only the two refusals leave a report; overflow and stop come back as a status alone. Where
   asked_again is 0, the first answer already ended the calculation. */
static const struct answer_case answer_cases[] = {
    {"real", TALLIX_ANSWER_REAL, 0, TALLIX_OK, 7, 0, 1},
    {"double", TALLIX_ANSWER_DOUBLE, 2.5, TALLIX_OK, 5, 0, 1},
    {"double rounded to a Real", TALLIX_ANSWER_DOUBLE, 0.1, TALLIX_OK, 0.20000000000004547, 0, 1},
    {"double beyond the range", TALLIX_ANSWER_DOUBLE, 1e300, TALLIX_OVERFLOW, 0, 0, 0},
    {"infinity", TALLIX_ANSWER_DOUBLE, HUGE_VAL, TALLIX_OVERFLOW, 0, 0, 0},
    {"refused", TALLIX_REFUSE, 0, TALLIX_FAILED, 0, TALLIX_ERROR_UNRECOGNIZED_VARIABLE, 0},
    {"an unknown answer refuses", 42, 0, TALLIX_FAILED, 0, TALLIX_ERROR_UNRECOGNIZED_VARIABLE, 0},
    {"stop", TALLIX_STOP, 0, TALLIX_STOPPED, 0, 0, 0},
};

/* Shared by the lookup and the error handler through their user pointer. last_report stays 0 when
   nothing is reported, which matches a case whose report is 0. */
struct answering {
  const struct answer_case* c;
  int calls;
  int reports;
  int last_report;
};

/* Answers "B" as the case says, writing 3.5 into *real (7 for B*2). */
static int answer(void* user, const char* name, size_t length, tallix_real* real, double* number) {
  struct answering* a = (struct answering*)user;
  ++a->calls;
  /* Any name but a lone "B" with a NUL after it is refused, so a name passed wrongly makes the
     cases that expect a value fail. */
  if (length != 1 || name[0] != 'B' || name[1] != '\0') return TALLIX_REFUSE;
  *real = real_of(3.5);
  *number = a->c->number;
  /* Both slots are filled whatever the answer, so the result tells which one was read: 3.5 in the
     Real gives 7 for "B*2", 2.5 in the double gives 5. */
  return a->c->answer;
}

static void count_report(void* user, int number, const char* text, size_t length) {
  struct answering* a = (struct answering*)user;
  (void)text;
  (void)length;
  ++a->reports;
  a->last_report = number;
}

/* Runs each case on a handle and again through tallix_evaluate, and expects the same status, value
   and report from both. */
static void test_answers(void) {
  size_t i;
  for (i = 0; i < sizeof answer_cases / sizeof answer_cases[0]; ++i) {
    const struct answer_case* c = &answer_cases[i];
    /* Two sets of counters, so that the calls made on the handle do not add to the single call
       expected from tallix_evaluate. */
    struct answering on_handle = {0, 0, 0, 0}, in_one_call = {0, 0, 0, 0};
    tallix_calculator* calc = tallix_create();
    tallix_result* result;
    on_handle.c = c;
    in_one_call.c = c;
    tallix_set_lookup(calc, answer, &on_handle);
    tallix_set_error_handler(calc, count_report, &on_handle);
    tallix_set_expression(calc, "B*2", 3);
    CHECK(c->name, tallix_calculate(calc) == c->status);
    CHECK(c->name, tallix_value(calc) == c->value);
    /* The comparison gives 0 or 1, which is the number of reports expected, since no case reports
       twice. */
    CHECK(c->name, on_handle.reports == (c->report != 0));
    CHECK(c->name, on_handle.last_report == c->report);
    CHECK(c->name, tallix_error_flag(calc) == (c->status == TALLIX_FAILED));
    /* A status of its own leaves no trace in the error fields. */
    CHECK(c->name, tallix_error_number(calc) == c->report);

    /* Only the calls start again from 0. They then count "B*B" alone: 2 when the first answer is
       taken, 1 when it ends the calculation. */
    on_handle.calls = 0;
    tallix_set_expression(calc, "B*B", 3);
    tallix_calculate(calc);
    CHECK(c->name, on_handle.calls == 1 + c->asked_again);
    tallix_free(calc);

    result = tallix_evaluate("B*2", 3, answer, &in_one_call, NULL);
    CHECK(c->name, tallix_result_status(result) == c->status);
    CHECK(c->name, tallix_result_value(result) == c->value);
    CHECK(c->name, tallix_result_report_count(result) == (c->report != 0));
    /* Without a report, index 0 is already past the end and reads as 0, the same as the case's
       report. */
    CHECK(c->name, tallix_result_report_number(result, 0) == c->report);
    CHECK(c->name, in_one_call.calls == 1);
    tallix_result_free(result);
  }
}

/* The value in *real on entry is the last one given, on a handle across
   calculations, in one call within it. */
static int answer_last_value(void* user, const char* name, size_t length, tallix_real* real,
                             double* number) {
  int* calls = (int*)user;
  (void)number;
  /* Only "A" writes the slot and is counted. Any other name is answered with what the slot already
     holds, which makes that content visible in the result. */
  if (length == 1 && name[0] == 'A') {
    *real = real_of(100);
    ++*calls;
  }
  return TALLIX_ANSWER_REAL;
}

/* On the handle, "X" finds 0 in a slot that was never written, "A" then leaves 100 there, and
   "X+1" gives 101 in a later calculation. */
static void test_the_slot_keeps_the_last_answer(void) {
  int calls = 0;
  tallix_calculator* calc = tallix_create();
  tallix_result* result;
  tallix_set_lookup(calc, answer_last_value, &calls);
  tallix_set_expression(calc, "X", 1);
  CHECK("slot", tallix_calculate(calc) == TALLIX_OK && tallix_value(calc) == 0);
  tallix_set_expression(calc, "A", 1);
  tallix_calculate(calc);
  tallix_set_expression(calc, "X+1", 3);
  CHECK("slot", tallix_calculate(calc) == TALLIX_OK && tallix_value(calc) == 101);
  tallix_free(calc);

  /* A*X first: A, then X as A was, then X again. */
  result = tallix_evaluate("X+A*X", 5, answer_last_value, &calls, NULL);
  /* 100*100 for the product and 100 for the X in front of it give 10100. */
  CHECK("slot", tallix_result_value(result) == 10100);
  tallix_result_free(result);
  /* "A" was asked once on the handle and once in the single call. */
  CHECK("slot", calls == 2);
}

/* ---- One call: options and tables ---- */

struct option_case {
  const char* name;
  const char* text;
  /* 0 takes the default, which writes 1/3 with 12 digits. The two clamped cases show the limits: 1
     is taken as 2 digits and 30 as 18. */
  int precision;
  char decimal_separator;
  char thousands_separator;
  uint64_t max_work;
  tallix_status status;
  const char* result_text;
  /* The number of the first report, or 0 when there is none. */
  int report;
  const char* message; /* of what ended it without a report */
};

/* A calculation that does not succeed still has the text "0". The two work bounds lie on either
   side of what "2+3*4" needs: 1 stops it and 2 lets it finish. With '\'' as the separator, the
   comma in "1,000" is no longer removed and ends in error 3. */
static const struct option_case option_cases[] = {
    {"defaults", "1/3", 0, '.', 0, 0, TALLIX_OK, "0.333333333333", 0, ""},
    {"precision", "1/3", 4, '.', 0, 0, TALLIX_OK, "0.3333", 0, ""},
    {"precision clamped below", "1/3", 1, '.', 0, 0, TALLIX_OK, "0.33", 0, ""},
    {"precision clamped above", "1/3", 30, '.', 0, 0, TALLIX_OK, "0.333333333333484916", 0, ""},
    {"decimal separator", "1/2", 0, ',', 0, 0, TALLIX_OK, "0,5", 0, ""},
    {"thousands separator", "1'000*2", 0, '.', '\'', 0, TALLIX_OK, "2000", 0, ""},
    {"a comma is no separator then", "1,000", 0, '.', '\'', 0, TALLIX_FAILED, "0", 3, ""},
    {"work bound", "2+3*4", 0, '.', 0, 1, TALLIX_FAILED, "0", TALLIX_ERROR_WORK_LIMIT, ""},
    {"work bound that fits", "2+3*4", 0, '.', 0, 2, TALLIX_OK, "14", 0, ""},
    {"overflow", "1e99", 0, '.', 0, 0, TALLIX_OVERFLOW, "0", 0, "Floating point overflow"},
    {"remainder by zero", "7%0", 0, '.', 0, 0, TALLIX_DIVISION_BY_ZERO, "0", 0, "Division by zero"},
    {"no lookup refuses", "A", 0, '.', 0, 0, TALLIX_FAILED, "0", 3, ""},
    {"thousands separator that cannot be one", "1+2", 0, '.', '5', 0, TALLIX_INVALID_ARGUMENT, "0",
     0, "thousands separator '5' cannot be a separator: it is a digit"},
    {"decimal separator that cannot be one", "1+2", 0, '(', 0, 0, TALLIX_INVALID_ARGUMENT, "0", 0,
     "decimal separator '(' cannot be a separator: it is a parenthesis"},
};

static void test_options(void) {
  size_t i;
  for (i = 0; i < sizeof option_cases / sizeof option_cases[0]; ++i) {
    const struct option_case* c = &option_cases[i];
    tallix_options options;
    tallix_result* result;
    size_t length;
    const char* text;
    /* Cleared first, so any option that the cases do not set is 0. */
    memset(&options, 0, sizeof options);
    options.precision = c->precision;
    options.decimal_separator = c->decimal_separator;
    options.thousands_separator = c->thousands_separator;
    options.max_work = c->max_work;
    /* No lookup is given, so the case "A" has its name refused. strlen is enough here because none
       of the texts holds a NUL. */
    result = tallix_evaluate(c->text, strlen(c->text), NULL, NULL, &options);
    CHECK(c->name, tallix_result_status(result) == c->status);
    text = tallix_result_text(result, &length);
    CHECK_TEXT(c->name, text, length, c->result_text);
    CHECK(c->name, tallix_result_report_number(result, 0) == c->report);
    text = tallix_result_message(result, &length);
    CHECK_TEXT(c->name, text, length, c->message);
    tallix_result_free(result);
  }
}

static void test_table_lookup(void) {
  /* "A" stands twice to show which entry counts: the first gives 100*0.25+1 = 26, the last would
     give 2.25. */
  const tallix_variable variables[] = {{"A", 100}, {"rate", 0.25}, {"A", 5}};
  tallix_table table;
  tallix_result* result;
  const char* text;
  size_t length;
  table.variables = variables;
  table.count = 3;
  result = tallix_evaluate("A*rate+1", 8, tallix_table_lookup, &table, NULL);
  CHECK("table", tallix_result_value(result) == 26); /* the first "A" */
  tallix_result_free(result);
  /* "rat" is the beginning of "rate", so a lookup that compared only the length asked for would
     find 0.25 here. */
  result = tallix_evaluate("rat", 3, tallix_table_lookup, &table, NULL);
  CHECK("table: a prefix is no name", tallix_result_status(result) == TALLIX_FAILED);
  text = tallix_result_report_text(result, 0, &length);
  CHECK_TEXT("table", text, length, "Unrecognized Variable rat");
  tallix_result_free(result);
  table.count = 0;
  result = tallix_evaluate("A", 1, tallix_table_lookup, &table, NULL);
  CHECK("empty table", tallix_result_status(result) == TALLIX_FAILED);
  tallix_result_free(result);
  /* No array with a count: every name refused, nothing read. */
  table.variables = NULL;
  table.count = 2;
  result = tallix_evaluate("A", 1, tallix_table_lookup, &table, NULL);
  CHECK("table without entries", tallix_result_status(result) == TALLIX_FAILED);
  tallix_result_free(result);
  {
    /* The count is still 2, the size of this array. The entry with a NULL name is passed over and
       the search goes on to "A". */
    const tallix_variable unnamed[] = {{NULL, 1}, {"A", 100}};
    table.variables = unnamed;
    result = tallix_evaluate("A", 1, tallix_table_lookup, &table, NULL);
    CHECK("an entry without a name", tallix_result_value(result) == 100);
    tallix_result_free(result);
  }
}

/* ---- Texts ---- */

/* The rows show a NUL inside an expression and a name; here what the
   interface itself does with texts. */
static void test_texts(void) {
  /* An octal escape takes at most three digits, so the 3 is a character of its own and the text
     has five bytes. strlen would stop at 3, which is why the length is written out below. */
  static const char text[] = "2 *\0003";
  const char* got;
  /* A number that no call here should leave behind, so a length that was not written would show. */
  size_t length = 99;
  tallix_calculator* calc = tallix_create();
  tallix_result* result;
  CHECK("bytes", tallix_set_expression(calc, text, 5) == TALLIX_OK);
  got = tallix_expression(calc, &length);
  CHECK_BYTES("bytes: as set", got, length, text, 5);
  /* The text returned has a NUL after its last byte, and the length does not count it. */
  CHECK("bytes", got[length] == '\0');

  CHECK("empty", tallix_set_expression(calc, NULL, 0) == TALLIX_OK);
  CHECK("empty", tallix_calculate(calc) == TALLIX_OK && tallix_value(calc) == 0);
  /* NULL stands for the empty text with length 0 and is refused with length 1. The refused call
     must leave the empty expression set just before. */
  CHECK("NULL with a length", tallix_set_expression(calc, NULL, 1) == TALLIX_INVALID_ARGUMENT);
  got = tallix_expression(calc, &length);
  CHECK("NULL with a length leaves the expression", length == 0);
  tallix_free(calc);

  result = tallix_evaluate(NULL, 1, NULL, NULL, NULL);
  CHECK("NULL with a length", tallix_result_status(result) == TALLIX_INVALID_ARGUMENT);
  /* Even a refused call gives a result that can be read and has to be freed. The length may be
     left out by passing NULL, so the check is given 1, the length of "0". */
  CHECK_TEXT("NULL with a length", tallix_result_text(result, NULL), 1, "0");
  tallix_result_free(result);
}

/* Names arrive with their length and a NUL after them. */
static int expect_name_with_nul(void* user, const char* name, size_t length, tallix_real* real,
                                double* number) {
  int* ok = (int*)user;
  (void)real;
  *ok = length == 3 && memcmp(name, "a\000b", 3) == 0 && name[3] == '\0';
  *number = 1;
  return TALLIX_ANSWER_DOUBLE;
}

static void test_names_with_any_byte(void) {
  /* Stays 0 if the lookup is never called, so the check on it also proves that the name was asked. */
  int ok = 0;
  /* The NUL is written in octal because a hexadecimal escape would take the b after it as another
     digit. */
  tallix_result* result = tallix_evaluate("a\000b", 3, expect_name_with_nul, &ok, NULL);
  CHECK("name with a NUL", ok);
  CHECK("name with a NUL", tallix_result_status(result) == TALLIX_OK);
  tallix_result_free(result);
}

/* ---- Numbers ---- */

static void test_numbers(void) {
  tallix_real r = real_of(7);
  /* Kept to put r back to 7, so that a test can tell a value left alone from one that was written. */
  const tallix_real seven = r;
  char text[TALLIX_NUMBER_TEXT_SIZE];
  char small[4];
  CHECK("from double", tallix_real_from_double(100, &r) == TALLIX_OK);
  CHECK("from double", tallix_real_to_double(r) == 100);
  r = seven;
  CHECK("beyond the range", tallix_real_from_double(1e99, &r) == TALLIX_OVERFLOW);
  CHECK("beyond the range leaves it", memcmp(r.bytes, seven.bytes, 6) == 0);
  CHECK("NaN", tallix_real_from_double(NAN, &r) == TALLIX_OVERFLOW);
  CHECK("NULL out", tallix_real_from_double(1, NULL) == TALLIX_INVALID_ARGUMENT);
  CHECK("rounded to 40 bits", tallix_real_to_double(real_of(0.1)) == 0.10000000000002274);
  /* Below 2^-128, the smallest Real, a double is 0, even where 2^-128 is nearer. */
  {
    /* The first byte holds the exponent: 1 with a fraction of zeros is 2^-128, while 0 makes the
       number 0. */
    static const uint8_t smallest[6] = {1, 0, 0, 0, 0, 0}, zero[6] = {0};
    /* The first two are the doubles next to 2^-128 and -2^-128 on the side of 0. The third is also
       nearer to 2^-128, about 2.94e-39, than to 0. */
    const double values[] = {0x1.fffffffffffffp-129, -0x1.fffffffffffffp-129, 2.5e-39};
    const double nan_value = NAN;
    const char* message;
    size_t i, length;
    tallix_formula* formula = tallix_compile("A*2", 3, NULL);
    tallix_result* result;
    CHECK("smallest", tallix_real_from_double(0x1p-128, &r) == TALLIX_OK);
    CHECK("smallest", memcmp(r.bytes, smallest, 6) == 0);
    for (i = 0; i < 3; ++i) {
      /* Back to 7 in each round, so the zero bytes checked below must come from this call. */
      r = seven;
      CHECK("below the range", tallix_real_from_double(values[i], &r) == TALLIX_OK);
      CHECK("below the range", memcmp(r.bytes, zero, 6) == 0);
      /* The same double as the value of a name: A becomes 0, and so does A*2, without an overflow. */
      result = tallix_formula_evaluate(formula, &values[i], 1);
      CHECK("below the range", tallix_result_status(result) == TALLIX_OK);
      CHECK("below the range", tallix_result_value(result) == 0);
      tallix_result_free(result);
    }
    /* NaN shares the status of an overflow, so the message is what tells the two apart. */
    result = tallix_formula_evaluate(formula, &nan_value, 1);
    CHECK("NaN value", tallix_result_status(result) == TALLIX_OVERFLOW);
    message = tallix_result_message(result, &length);
    CHECK_TEXT("NaN value", message, length, "Not a number");
    tallix_result_free(result);
    tallix_formula_free(formula);
  }

  /* 2^40 rounded to 12 digits takes 16 characters with its point and exponent; the NUL is not
     counted. */
  CHECK("format", tallix_format(real_of(1099511627776.0), 12, '.', text, sizeof text) == 16);
  CHECK_TEXT("format", text, strlen(text), "1.09951162778E12");
  tallix_format(real_of(0.5), 12, ',', text, sizeof text);
  CHECK_TEXT("format", text, strlen(text), "0,5");
  /* The longest text fits TALLIX_NUMBER_TEXT_SIZE. */
  r.bytes[0] = 1;
  r.bytes[1] = r.bytes[2] = r.bytes[3] = r.bytes[4] = 0;
  r.bytes[5] = 0x80;
  /* This is -2^-128: the top bit of the last byte is the sign. The sign, 18 digits, the point and
     a four-character exponent make 24, so the constant is 25 with the NUL. */
  CHECK("longest", tallix_format(r, 18, '.', text, sizeof text) == TALLIX_NUMBER_TEXT_SIZE - 1);
  CHECK_TEXT("longest", text, strlen(text), "-2.93873587705571877E-39");
  /* Cut like snprintf: the whole length, and what fits with a NUL. */
  CHECK("cut", tallix_format(real_of(0.5), 12, '.', small, 3) == 3);
  CHECK_TEXT("cut", small, strlen(small), "0.");
  /* With size 0 nothing is written and the buffer may be NULL, which lets a caller ask for the
     length first. */
  CHECK("size 0", tallix_format(real_of(0.5), 12, '.', NULL, 0) == 3);
}

/* ---- Numbers typed with a decimal ',' ---- */

static void test_comma_decimal(void) {
  /* The '.' groups thousands and the ',' starts the decimals, so the translation drops the one and
     turns the other into a '.': "1234.5*2", 8 characters. */
  static const char typed[] = "1.234,5*2";
  char out[256];
  char small[4];
  size_t needed = 99;
  tallix_options options = {0};
  tallix_result* result;
  CHECK("comma", tallix_translate_comma_decimal(typed, strlen(typed), out, sizeof out, &needed) ==
                     TALLIX_OK);
  CHECK("comma", needed == 8);
  CHECK_TEXT("comma", out, strlen(out), "1234.5*2");
  /* The translation is calculated with no thousands separator. */
  options.thousands_separator = ' ';
  result = tallix_evaluate(out, needed, NULL, NULL, &options);
  /* 1234.5*2 is 2469, which shows that the whole translation was read as one number and its
     factor. */
  CHECK("comma", tallix_result_value(result) == 2469);
  tallix_result_free(result);

  /* "1.5" is refused instead of being taken as 15 or as one and a half. The buffer then holds the
     message in place of a translation, and needed is the message's length. */
  CHECK("refused", tallix_translate_comma_decimal("1.5", 3, out, sizeof out, &needed) ==
                       TALLIX_INVALID_ARGUMENT);
  /* Compares only the first 17 characters, which quote the text and name the position and the '.';
     the wording after them is left open. */
  CHECK_TEXT("refused", out, 17, "'1.5' at 1: a '.'");
  CHECK("refused", needed == strlen(out));
  /* Cut like snprintf: the whole length, and what fits with a NUL. */
  CHECK("cut",
        tallix_translate_comma_decimal("1,25", 4, small, sizeof small, &needed) == TALLIX_OK);
  CHECK("cut", needed == 4);
  /* "1.25" would need 5 bytes with its NUL; 4 bytes hold "1.2" and the NUL. */
  CHECK_TEXT("cut", small, strlen(small), "1.2");
  CHECK("size 0", tallix_translate_comma_decimal("1,25", 4, NULL, 0, &needed) == TALLIX_OK);
  CHECK("size 0", needed == 4);
  CHECK("NULL", tallix_translate_comma_decimal(NULL, 0, out, sizeof out, &needed) == TALLIX_OK);
  CHECK("NULL", needed == 0 && out[0] == '\0');
  CHECK("NULL with a length", tallix_translate_comma_decimal(NULL, 1, out, sizeof out, &needed) ==
                                  TALLIX_INVALID_ARGUMENT);
  /* The length is a required output: without a place for it the call is refused, even though the
     buffer is large enough. */
  CHECK("NULL needed",
        tallix_translate_comma_decimal(typed, 1, out, sizeof out, NULL) == TALLIX_INVALID_ARGUMENT);
}

/* ---- Status, version, NULL ---- */

static void test_status_texts(void) {
  CHECK("status", strcmp(tallix_status_text(TALLIX_OVERFLOW), "Floating point overflow") == 0);
  CHECK("status", strcmp(tallix_status_text(TALLIX_DIVISION_BY_ZERO), "Division by zero") == 0);
  CHECK("status", strcmp(tallix_status_text(-1), "unknown status") == 0);
  /* Relies on TALLIX_BUSY being the last status: one added after it would have a text of its own
     and fail this check. */
  CHECK("status", strcmp(tallix_status_text(TALLIX_BUSY + 1), "unknown status") == 0);
}

/* The header's version, its parts and the library's are the project's. */
static void test_version(void) {
  char parts[32];
  snprintf(parts, sizeof parts, "%d.%d.%d", TALLIX_VERSION_MAJOR, TALLIX_VERSION_MINOR,
           TALLIX_VERSION_PATCH);
  CHECK("version", strcmp(TALLIX_VERSION_STRING, TALLIX_EXPECTED_VERSION) == 0);
  CHECK("version", strcmp(parts, TALLIX_EXPECTED_VERSION) == 0);
  CHECK("version", strcmp(tallix_version(), TALLIX_EXPECTED_VERSION) == 0);
}

static void test_null_handles(void) {
  size_t length = 99;
  tallix_real zero = tallix_value_real(NULL);
  static const unsigned char nothing[6] = {0};
  CHECK("NULL", tallix_calculate(NULL) == TALLIX_INVALID_ARGUMENT);
  CHECK("NULL", tallix_set_expression(NULL, "1", 1) == TALLIX_INVALID_ARGUMENT);
  /* The text for a NULL handle is an empty string and not NULL, so it can be read without a test,
     and the length is set to 0. */
  CHECK("NULL", *tallix_expression(NULL, &length) == '\0' && length == 0);
  CHECK("NULL", tallix_value(NULL) == 0 && memcmp(zero.bytes, nothing, 6) == 0);
  CHECK("NULL", tallix_error_flag(NULL) == 0 && tallix_error_number(NULL) == 0);
  /* These calls are made without a check of what they return: they pass by coming back at all with
     a NULL handle. */
  tallix_set_lookup(NULL, NULL, NULL);
  tallix_set_error_handler(NULL, NULL, NULL);
  tallix_set_max_work(NULL, 1);
  tallix_set_thousands_separator(NULL, ',');
  tallix_free(NULL);
  /* A NULL result reads as one that ran out of memory. */
  CHECK("NULL result", tallix_result_status(NULL) == TALLIX_OUT_OF_MEMORY);
  CHECK("NULL result", tallix_result_report_count(NULL) == 0);
  CHECK("NULL result", *tallix_result_text(NULL, &length) == '\0' && length == 0);
  tallix_result_free(NULL);
}

static void test_reports_beyond_the_last(void) {
  size_t length = 99;
  tallix_result* result = tallix_evaluate("1/0", 3, NULL, NULL, NULL);
  const char* text;
  CHECK("reports", tallix_result_report_count(result) == 1);
  text = tallix_result_report_text(result, 0, &length);
  CHECK_TEXT("reports", text, length, "Divide by Zero");
  CHECK("beyond", tallix_result_report_number(result, 1) == 0);
  /* The length still holds 14 from "Divide by Zero", so the 0 shows that it is written even for a
     report that does not exist. */
  CHECK("beyond", *tallix_result_report_text(result, 1, &length) == '\0' && length == 0);
  tallix_result_free(result);
}

/* A calculator's separator is its own; without one the regional settings'
   apply. One that cannot be a separator is refused and changes nothing. */
static void test_thousands_separator_on_a_handle(void) {
  tallix_calculator* calc = tallix_create();
  CHECK("separator", tallix_set_thousands_separator(calc, '_') == TALLIX_OK);
  /* '_' stays in force through this and the next two refusals, which the value 1001 for "1_000+1"
     proves below. */
  CHECK("a digit", tallix_set_thousands_separator(calc, '5') == TALLIX_INVALID_ARGUMENT);
  CHECK("an operator", tallix_set_thousands_separator(calc, '-') == TALLIX_INVALID_ARGUMENT);
  CHECK("beyond ASCII", tallix_set_thousands_separator(calc, '\xe9') == TALLIX_INVALID_ARGUMENT);
  tallix_set_expression(calc, "1_000+1", 7);
  CHECK("separator kept", tallix_calculate(calc) == TALLIX_OK && tallix_value(calc) == 1001);
  /* 0 gives up the calculator's own separator. '_' is then no longer removed, so the same
     expression fails. */
  CHECK("separator reset", tallix_set_thousands_separator(calc, 0) == TALLIX_OK);
  tallix_set_expression(calc, "1_000+1", 7);
  CHECK("separator reset", tallix_calculate(calc) == TALLIX_FAILED);
  tallix_free(calc);
}

/* ---- Cancelling and the busy calculator ---- */

struct reentry {
  /* The calculator that is running, so that the lookup can act on it from inside its own
     calculation. */
  tallix_calculator* calc;
  int cancel;                 /* the lookup cancels, else it calculates again */
  tallix_status inner_status; /* what the nested tallix_calculate returned */
};

static int lookup_reentering(void* user, const char* name, size_t length, tallix_real* real,
                             double* number) {
  struct reentry* r = (struct reentry*)user;
  (void)name;
  (void)length;
  (void)real;
  if (r->cancel) {
    tallix_cancel(r->calc);
  } else {
    /* The nested status is stored for the test to check after the outer calculation has returned. */
    r->inner_status = tallix_calculate(r->calc);
  }
  *number = 5;
  /* 5 is answered in both cases. After a cancel it no longer matters, since the calculation ends
     with the value 0. */
  return TALLIX_ANSWER_DOUBLE;
}

static void test_cancel_and_busy(void) {
  struct reentry r;
  size_t length;
  const char* text;
  tallix_calculator* calc = tallix_create();
  r.calc = calc;
  r.cancel = 1;
  /* Not a status of the interface, so a later TALLIX_BUSY can only come from the nested call. */
  r.inner_status = -1;
  tallix_set_lookup(calc, lookup_reentering, &r);

  /* Asked while nothing calculates: dropped. */
  tallix_cancel(calc);
  tallix_set_expression(calc, "1+2", 3);
  CHECK("cancel before", tallix_calculate(calc) == TALLIX_OK && tallix_value(calc) == 3);

  tallix_set_expression(calc, "B*2+1", 5);
  /* The cancel arrives while B is being asked. The calculation ends as a failure with its own
     error number, and tallix_calculate still returns normally. */
  CHECK("cancel", tallix_calculate(calc) == TALLIX_FAILED);
  CHECK("cancel", tallix_value(calc) == 0 && tallix_error_flag(calc));
  CHECK("cancel", tallix_error_number(calc) == TALLIX_ERROR_CANCELLED);
  text = tallix_error_text(calc, &length);
  CHECK_TEXT("cancel", text, length, "Calculation cancelled");

  /* From a callback the calculator is busy; the running calculation is intact. */
  r.cancel = 0;
  tallix_set_expression(calc, "B*2+1", 5);
  /* 5*2+1 is 11, so the nested call was turned away without touching the value or the expression
     of the outer one. */
  CHECK("busy", tallix_calculate(calc) == TALLIX_OK && tallix_value(calc) == 11);
  CHECK("busy", r.inner_status == TALLIX_BUSY);
  text = tallix_expression(calc, &length);
  CHECK_TEXT("busy", text, length, "B*2+1");
  tallix_free(calc);
}

/* ---- The compiled formula ---- */

/* By position a formula takes the values of its names alone: a name that the
   rewriting asks and that is not among them is refused, as tallix_evaluate
   refuses it with a table of those names and values. */
static void test_formula_names_alone_by_position(void) {
  static const char* const texts[] = {"2*1E", "\xc3\xa9+1", "A!*B+C\xc3\xa9", "(2)B+A"};
  /* All four values are passed to each formula, whatever the number of its names, so the values
     past its last name must have no effect. */
  const double values[] = {5, 7, 3, 100};
  size_t t;
  for (t = 0; t < sizeof texts / sizeof texts[0]; ++t) {
    const char* text = texts[t];
    tallix_formula* formula = tallix_compile(text, strlen(text), NULL);
    tallix_variable variables[4];
    tallix_table table;
    tallix_result* by_position;
    tallix_result* by_name;
    size_t i, count = tallix_formula_name_count(formula);
    /* The limit of 4 keeps the writes inside variables. After the loop, i is the number of entries
       filled and becomes the table's count. */
    for (i = 0; i < count && i < 4; ++i) {
      /* The name is borrowed from the formula, so the formula is freed only after the calculation
         by name has read the table. */
      variables[i].name = tallix_formula_name(formula, i, NULL);
      variables[i].value = values[i];
    }
    table.variables = variables;
    table.count = i;
    by_position = tallix_formula_evaluate(formula, values, 4);
    by_name = tallix_evaluate(text, strlen(text), tallix_table_lookup, &table, NULL);
    CHECK(text, tallix_result_status(by_position) == tallix_result_status(by_name));
    CHECK(text, tallix_result_value(by_position) == tallix_result_value(by_name));
    CHECK(text,
          tallix_result_report_number(by_position, 0) == tallix_result_report_number(by_name, 0));
    CHECK(text, tallix_formula_names_complete(formula) == (t != 3)); /* "(2)B" asks "2B" */
    tallix_result_free(by_position);
    tallix_result_free(by_name);
    tallix_formula_free(formula);
  }
  CHECK("NULL formula", tallix_formula_names_complete(NULL) == 0);
}

static void test_formula(void) {
  const double both[] = {100, 1}, beyond[] = {1e300, 1};
  tallix_real reals[2];
  tallix_options options;
  tallix_formula* formula = tallix_compile("A*2+B", 5, NULL);
  tallix_result* result;
  const char* text;
  size_t length;
  CHECK("formula", tallix_formula_name_count(formula) == 2);
  text = tallix_formula_name(formula, 1, &length);
  CHECK_TEXT("formula", text, length, "B");
  text = tallix_formula_name(formula, 2, &length);
  CHECK("no third name", *text == '\0' && length == 0);

  /* Calculated again, the same each time; the text when it is read. */
  result = tallix_formula_evaluate(formula, both, 2);
  CHECK("formula", tallix_result_status(result) == TALLIX_OK && tallix_result_value(result) == 201);
  text = tallix_result_text(result, &length);
  CHECK_TEXT("formula", text, length, "201");
  tallix_result_free(result);
  /* One value for two names: A is 100, and B has none and is refused. */
  result = tallix_formula_evaluate(formula, both, 1);
  CHECK("a missing value", tallix_result_status(result) == TALLIX_FAILED);
  text = tallix_result_report_text(result, 0, &length);
  CHECK_TEXT("a missing value", text, length, "Unrecognized Variable B");
  tallix_result_free(result);
  result = tallix_formula_evaluate(formula, beyond, 2);
  CHECK("beyond the range", tallix_result_status(result) == TALLIX_OVERFLOW);
  tallix_result_free(result);
  reals[0] = real_of(0.5);
  reals[1] = real_of(-1);
  result = tallix_formula_evaluate_real(formula, reals, 2);
  /* 0.5*2 and -1 add up to 0, with both values given as Reals. */
  CHECK("by bytes", tallix_result_value(result) == 0);
  tallix_result_free(result);
  /* NULL is refused when a count of 1 goes with it; with a count of 0, as for "1/3" below, it is
     accepted. */
  result = tallix_formula_evaluate(formula, NULL, 1);
  CHECK("NULL values", tallix_result_status(result) == TALLIX_INVALID_ARGUMENT);
  tallix_result_free(result);
  tallix_formula_free(formula);

  /* The options' precision and separator write the text. */
  memset(&options, 0, sizeof options);
  options.precision = 4;
  options.decimal_separator = ',';
  formula = tallix_compile("1/3", 3, &options);
  result = tallix_formula_evaluate(formula, NULL, 0);
  text = tallix_result_text(result, &length);
  CHECK_TEXT("formula options", text, length, "0,3333");
  tallix_result_free(result);
  tallix_formula_free(formula);

  options.thousands_separator = '5';
  formula = tallix_compile("1+2", 3, &options);
  result = tallix_formula_evaluate(formula, NULL, 0);
  /* The separator that cannot be one is seen in the status of the calculation. A NULL formula
     would give the same status and may be freed too, so the check holds whichever way
     tallix_compile answers. */
  CHECK("formula separator", tallix_result_status(result) == TALLIX_INVALID_ARGUMENT);
  tallix_result_free(result);
  tallix_formula_free(formula);

  CHECK("NULL formula", tallix_compile(NULL, 1, NULL) == NULL);
  result = tallix_formula_evaluate(NULL, NULL, 0);
  CHECK("NULL formula", tallix_result_status(result) == TALLIX_INVALID_ARGUMENT);
  tallix_result_free(result);
  CHECK("NULL formula", tallix_formula_name_count(NULL) == 0);
  tallix_formula_free(NULL);
}

/* The former names still answer as the new ones, for one version. */
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
static void test_former_names(void) {
  tallix_calculator* calc = tallix_create();
  tallix_set_expression(calc, "1/0", 3);
  CHECK("former names: calculated", tallix_calculate(calc) == TALLIX_FAILED);
  CHECK("former names: tallix_failed", tallix_failed(calc) == 1);
  tallix_destroy(calc);
  tallix_result* result = tallix_evaluate("1/4", 3, NULL, NULL, NULL);
  CHECK("former names: tallix_result_real",
        tallix_real_to_double(tallix_result_real(result)) == 0.25);
  tallix_result_free(result);
}
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

/* ---- A formula over columns ---- */

/* The TALLIX_ROW_ status of one calculation's result. */
static int row_status_of(const tallix_result* result) {
  /* Puts a single calculation's outcome in the terms of a column's row, so that the two can be
     compared. A failure takes the number of its first report; TALLIX_ROW_FAILED is left for one
     without any report. */
  switch (tallix_result_status(result)) {
    case TALLIX_OK:
      return TALLIX_ROW_OK;
    case TALLIX_FAILED:
      return tallix_result_report_count(result) == 0 ? TALLIX_ROW_FAILED
                                                     : tallix_result_report_number(result, 0);
    case TALLIX_OVERFLOW:
      return TALLIX_ROW_OVERFLOW;
    case TALLIX_DIVISION_BY_ZERO:
      return TALLIX_ROW_DIVISION_BY_ZERO;
    case TALLIX_INVALID_ARGUMENT:
      return TALLIX_ROW_INVALID_ARGUMENT;
    /* Statuses that the rows compared here should not give, such as stopped or busy, end up here. */
    default:
      return TALLIX_ROW_INTERNAL_ERROR;
  }
}

static void test_columns(void) {
  /* An enum constant, because in C a const int would make these arrays variable in length, and
     such arrays cannot take an initializer list. */
  enum { kRows = 6 };
  /* A every other double of `pairs`, B as bytes, C one value with a gap. */
  const double pairs[2 * kRows] = {1, -1, 2, -1, 1e300, -1, 4, -1, 5, -1, 1099511627776.0, -1};
  tallix_real b[kRows];
  const unsigned char c_known[kRows] = {1, 1, 1, 0, 1, 1};
  const double b_values[kRows] = {0.5, 3, 1, 1, 0, 4};
  tallix_column columns[3];
  double values[kRows];
  unsigned char statuses[kRows];
  tallix_columns_options options;
  tallix_formula* formula = tallix_compile("A*2+B/C", 7, NULL);
  size_t r;
  for (r = 0; r < kRows; ++r) b[r] = real_of(b_values[r]);
  /* Cleared first, since the members that are set tell where a column's values come from: doubles,
     Reals, or one value for every row. */
  memset(columns, 0, sizeof columns);
  columns[0].doubles = pairs;
  /* The stride is in bytes: two doubles lead from one value of A to the next and step over the -1
     between them, which would change the results if it were read. */
  columns[0].stride = 2 * sizeof(double);
  columns[1].reals = b;
  columns[2].every_row = 2;
  columns[2].known = c_known;
  memset(&options, 0, sizeof options);
  options.threads = 2;
  CHECK("columns", tallix_formula_columns(formula, columns, 3, kRows, values, statuses, &options) ==
                       TALLIX_OK);
  for (r = 0; r < kRows; ++r) {
    /* The row with C refused has only A and B by position. */
    const double row[3] = {pairs[2 * r], b_values[r], 2};
    /* Where C is not known the row gets two values instead of three, so the single calculation
       refuses C just as the column does. */
    tallix_result* result = tallix_formula_evaluate(formula, row, c_known[r] ? 3 : 2);
    CHECK("a row as one calculation", values[r] == tallix_result_value(result));
    CHECK("a row as one calculation", statuses[r] == row_status_of(result));
    tallix_result_free(result);
  }
  /* Row 0 is 1*2+0.5/2 = 2.25. */
  CHECK("columns", values[0] == 2.25 && statuses[0] == TALLIX_ROW_OK);
  CHECK("beyond the range", values[2] == 0 && statuses[2] == TALLIX_ROW_OVERFLOW);
  CHECK("refused", statuses[3] == TALLIX_ERROR_UNRECOGNIZED_VARIABLE);
  /* The exact sum is 2199023255554, which is 2^41+2. With 40 bits, Reals at this size are 4 apart,
     so it lies halfway between two of them and goes up to 2^41+4. */
  CHECK("a tie", values[5] == 2199023255556.0);

  /* Without statuses, and a name without a column refused in every row. */
  CHECK("no statuses",
        tallix_formula_columns(formula, columns, 2, kRows, values, NULL, NULL) == TALLIX_OK);
  /* values[0] held 2.25 from the first run, so the 0 shows that a refused row is written and not
     skipped. */
  CHECK("no statuses", values[0] == 0);
  /* With no rows the output may be NULL; with rows, as checked last, a NULL for the values is
     refused. */
  CHECK("no rows", tallix_formula_columns(formula, columns, 3, 0, NULL, NULL, NULL) == TALLIX_OK);
  CHECK("NULL formula", tallix_formula_columns(NULL, columns, 3, kRows, values, NULL, NULL) ==
                            TALLIX_INVALID_ARGUMENT);
  CHECK("NULL columns", tallix_formula_columns(formula, NULL, 3, kRows, values, NULL, NULL) ==
                            TALLIX_INVALID_ARGUMENT);
  CHECK("NULL values", tallix_formula_columns(formula, columns, 3, kRows, NULL, NULL, NULL) ==
                           TALLIX_INVALID_ARGUMENT);
  tallix_formula_free(formula);
}

int main(void) {
  test_answers();
  test_the_slot_keeps_the_last_answer();
  test_options();
  test_table_lookup();
  test_texts();
  test_names_with_any_byte();
  test_numbers();
  test_comma_decimal();
  test_status_texts();
  test_version();
  test_null_handles();
  test_reports_beyond_the_last();
  test_thousands_separator_on_a_handle();
  test_cancel_and_busy();
  test_formula();
  test_former_names();
  test_formula_names_alone_by_position();
  test_columns();
  printf("%d failures\n", check_failures());
  /* Returns 1 for any number of failures, since an exit status often keeps only 8 bits and a count
     of 256 would read as success. */
  return check_failures() != 0;
}
