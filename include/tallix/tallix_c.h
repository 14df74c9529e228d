#ifndef TALLIX_TALLIX_C_H_
#define TALLIX_TALLIX_C_H_

/* The calculator through a C interface, for C hosts and for every language
   that reaches native code through C. C99, or C++ of any standard.

   Three ways to calculate, with the same values and reports as the C++ API:
   - a calculator handle (tallix_create), the C form of tallix::TTallix: set
     the expression, calculate, read the value, the expression afterwards and
     the error fields; names are asked of a lookup callback and error reports
     go to an error callback, each with a user pointer;
   - one call (tallix_evaluate), the C form of tallix::Evaluate, which returns
     a result object holding the value, its text and every report, freed with
     tallix_result_free;
   - a compiled formula (tallix_compile), the C form of tallix::Formula,
     calculated again and again with the values of its names by position,
     or over columns of values at once (tallix_formula_columns).

   Nothing leaves a function of this interface as a C++ exception: what the
   C++ API throws (EOverflow, EDivByZero) is a tallix_status here. Texts go in
   as a pointer and a length and may hold any bytes, NUL included; texts come
   out as a pointer, NUL-terminated, with their length written to `*length`
   when `length` is not NULL. A returned text belongs to the handle or result
   it came from. A handle or result serves one thread at a time (but
   tallix_cancel, which any thread may call); separate ones may be used on
   separate threads. A NULL handle or result is refused
   (TALLIX_INVALID_ARGUMENT) or reads as empty (0, ""). A handle, result or
   formula used after it was freed is undefined behaviour that a release
   build does not detect; a debug build of the library (assertions on) stops
   the program there with an assertion failure. */

#include <stddef.h>
#include <stdint.h>

#include "tallix/export.h"
#include "tallix/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status ---- */

/* What a call came to: one of the TALLIX_ constants below. */
typedef int tallix_status;

enum {
  TALLIX_OK = 0,       /* calculated */
  TALLIX_FAILED = 1,   /* an error stopped the calculation (see tallix_error_flag); value 0 */
  TALLIX_OVERFLOW = 2, /* a number beyond the Real range (C++: EOverflow); value 0 */
  TALLIX_DIVISION_BY_ZERO = 3, /* a remainder by zero, 7%0 (C++: EDivByZero); value 0 */
  TALLIX_STOPPED = 4,          /* the lookup answered TALLIX_STOP; value 0 */
  TALLIX_INVALID_ARGUMENT = 5, /* a NULL handle or text, or a separator that cannot be one */
  TALLIX_OUT_OF_MEMORY = 6,    /* nothing was calculated, or the calculation was abandoned */
  TALLIX_INTERNAL_ERROR = 7,   /* anything else that left the calculator */
  TALLIX_BUSY = 8              /* the calculator is calculating: the call did nothing */
};

/* Returns a short English text for `status`: for TALLIX_OVERFLOW and
   TALLIX_DIVISION_BY_ZERO the C++ exception's message ("Floating point
   overflow", "Division by zero"); "unknown status" for a number that is none.
   The text is static. */
TALLIX_EXPORT const char* tallix_status_text(tallix_status status);

/* The numbers of the error reports (the C++ tallix::TallixError). */
enum {
  TALLIX_ERROR_DIVIDE_BY_ZERO = 1,         /* "Divide by Zero" */
  TALLIX_ERROR_UNBALANCED_PARENTHESES = 2, /* "Unbalanced parentheses" */
  TALLIX_ERROR_UNRECOGNIZED_VARIABLE = 3,  /* "Unrecognized Variable " and the name */
  TALLIX_ERROR_INVALID_EXPRESSION = 4,     /* "Invalid expression" / "Invalid Expression" */
  TALLIX_ERROR_OVERFLOW = 5,               /* "Overflow" */
  TALLIX_ERROR_MISSING_OPERATOR = 6,       /* "Missing Operator" */
  TALLIX_ERROR_WORK_LIMIT = 7,             /* "Work limit exceeded" (with a work bound set) */
  TALLIX_ERROR_CANCELLED = 8               /* "Calculation cancelled" (after tallix_cancel) */
};

/* Returns the library's version, "MAJOR.MINOR.PATCH"; static. The headers
   give theirs as TALLIX_VERSION_STRING (tallix/version.h). */
TALLIX_EXPORT const char* tallix_version(void);

/* ---- Numbers ---- */

/* The 6 stored bytes of a value, byte 0 first (the C++ tallix::Real):
   byte 0 the exponent biased by 129 (0: the value is zero), bytes 1..4 and
   bits 0..6 of byte 5 the 39-bit fraction, least significant first, bit 7 of
   byte 5 the sign. Every such value is exactly a double. */
typedef struct tallix_real {
  uint8_t bytes[6];
} tallix_real;

/* Returns the value of `x` as a double, exactly. */
TALLIX_EXPORT double tallix_real_to_double(tallix_real x);

/* Writes `d` stored as every calculated result is (the leading 40
   significand bits kept and the 41st added) to `*out`: TALLIX_OK, with 0 for
   a magnitude below 2^-128, the smallest Real, even where 2^-128 is nearer;
   TALLIX_OVERFLOW, leaving `*out` as it was, from 2^127 - 2^86 up and for an
   infinity or a NaN (as a lookup's answer: the message "Not a number" for a
   NaN); TALLIX_INVALID_ARGUMENT for a NULL `out`.
     100                      -> OK, 100
     0x1p-128, 2.9387e-39     -> OK, 2^-128
     0x1.fffffffffffffp-129   -> OK, 0
     1e99                     -> TALLIX_OVERFLOW */
TALLIX_EXPORT tallix_status tallix_real_from_double(double d, tallix_real* out);

/* Enough for any text tallix_format writes, with its NUL. */
#define TALLIX_NUMBER_TEXT_SIZE 25

/* Writes `x` with `precision` significant digits (clamped to 2..18) and
   `decimal_separator` as the decimal point (0: that of the regional settings,
   the user's LC_NUMERIC locale unless a C++ host set others), as the C++
   tallix::FormatNumber. Writes at most `size` bytes to `out`, the last a NUL
   (nothing when `size` is 0), and returns the length of the whole text, so
   a returned length >= `size` means it was cut; TALLIX_NUMBER_TEXT_SIZE
   bytes always suffice.
     2^40, 12, '.'    -> "1.09951162778E12"
     1/2, 12, ','     -> "0,5" */
TALLIX_EXPORT size_t tallix_format(tallix_real x, int precision, char decimal_separator, char* out,
                                   size_t size);

/* Translates the `length` bytes at `text`, typed with ',' as the decimal
   separator and '.' as the thousands separator, into the text the
   calculator reads, as the C++ tallix::TranslateCommaDecimal: calculate the
   translation with the thousands separator ' ' (none). Returns TALLIX_OK
   with the translation in `out`, or TALLIX_INVALID_ARGUMENT with why the
   text was refused in `out` (also for a NULL text with a length, or a NULL
   `needed`), or TALLIX_OUT_OF_MEMORY. Writes at most `size` bytes to `out`,
   the last a NUL (nothing when `size` is 0), and the length of the whole
   text to `*needed`, so `*needed` >= `size` means it was cut; `length` + 1
   bytes always hold a translation.
     "1.234,5*2" -> TALLIX_OK, "1234.5*2"
     "1.5"       -> TALLIX_INVALID_ARGUMENT, "'1.5' at 1: a '.' separates ..." */
TALLIX_EXPORT tallix_status tallix_translate_comma_decimal(const char* text, size_t length,
                                                           char* out, size_t size, size_t* needed);

/* ---- The host's callbacks ---- */

/* How a lookup answers. */
enum {
  TALLIX_REFUSE = 0,        /* an unknown name: the calculation reports error 3 */
  TALLIX_ANSWER_REAL = 1,   /* the value is in *real */
  TALLIX_ANSWER_DOUBLE = 2, /* the value is in *number, stored as tallix_real_from_double
                               stores it (0 below 2^-128); beyond the Real range or a NaN, the
                               calculation ends with TALLIX_OVERFLOW */
  TALLIX_STOP = 3           /* the calculation ends at once with TALLIX_STOPPED */
};

/* Answers for the name the calculation asks for: `length` bytes at `name`
   (followed by a NUL, though a name may hold one itself), compared byte for
   byte. On entry `*real` holds the last value a lookup of this calculation
   (or of this handle) gave, zero at first, and `*number` the same as a
   double: answering TALLIX_ANSWER_REAL without writing gives that value
   again. Returns a TALLIX_REFUSE ... TALLIX_STOP constant; any other number
   refuses. It must not throw or longjmp; a tallix_calculate on the same
   handle from it returns TALLIX_BUSY. */
typedef int (*tallix_lookup_fn)(void* user, const char* name, size_t length, tallix_real* real,
                                double* number);

/* Receives one error report: its number (TALLIX_ERROR_...) and its text,
   `length` bytes at `text`, followed by a NUL. It must not throw or longjmp. */
typedef void (*tallix_error_fn)(void* user, int number, const char* text, size_t length);

/* One name and its value, for tallix_table_lookup. */
typedef struct tallix_variable {
  const char* name; /* NUL-terminated */
  double value;
} tallix_variable;

/* A table of names for tallix_table_lookup. */
typedef struct tallix_table {
  const tallix_variable* variables;
  size_t count;
} tallix_table;

/* Answers, as a lookup, from the tallix_table that `user` points to: the
   value of the first entry whose name is the name asked for, as
   TALLIX_ANSWER_DOUBLE; refuses every other name, and all when `user` is
   NULL or its `variables` is NULL. An entry whose name is NULL matches no
   name.
     tallix_variable vars[] = {{"A", 100}, {"rate", 0.25}};
     tallix_table table = {vars, 2};
     tallix_set_lookup(calc, tallix_table_lookup, &table); */
TALLIX_EXPORT int tallix_table_lookup(void* user, const char* name, size_t length,
                                      tallix_real* real, double* number);

/* ---- The calculator handle ---- */

/* A calculator: the C++ tallix::TTallix with its callbacks and settings. */
typedef struct tallix_calculator tallix_calculator;

/* Creates a calculator with an empty expression, no callbacks and no work
   bound; NULL when out of memory. Destroy it with tallix_free. */
TALLIX_EXPORT tallix_calculator* tallix_create(void);

/* Destroys `calc`; NULL is ignored. Not from inside one of its callbacks. */
TALLIX_EXPORT void tallix_free(tallix_calculator* calc);

/* Sets the expression to the `length` bytes at `text` (NULL with length 0:
   empty). TALLIX_OUT_OF_MEMORY leaves the expression as it was. */
TALLIX_EXPORT tallix_status tallix_set_expression(tallix_calculator* calc, const char* text,
                                                  size_t length);

/* Returns the expression: as set, or after tallix_calculate without its
   blanks and thousands separators. Valid until the next tallix_set_expression,
   tallix_calculate or tallix_free on `calc`. */
TALLIX_EXPORT const char* tallix_expression(const tallix_calculator* calc, size_t* length);

/* Sets the lookup that answers for names, called with `user`; NULL for none,
   and then no name is asked for: each is reported as error 3. */
TALLIX_EXPORT void tallix_set_lookup(tallix_calculator* calc, tallix_lookup_fn lookup, void* user);

/* Sets the callback that receives the error reports, called with `user`;
   NULL for none (the error fields below still show the last report). */
TALLIX_EXPORT void tallix_set_error_handler(tallix_calculator* calc, tallix_error_fn handler,
                                            void* user);

/* Bounds the work of each tallix_calculate, as the C++ TTallix::MaxWork: the
   characters plus one of each name asked and each error text reported, and
   one for each operation and each group. Past it the calculation reports 7
   "Work limit exceeded" and fails. 0, the default, sets no bound. */
TALLIX_EXPORT void tallix_set_max_work(tallix_calculator* calc, uint64_t max_work);

/* Sets the thousands separator removed with the blanks from the expression
   before it is calculated, for this calculator only; 0 (the default): that
   of the regional settings. TALLIX_INVALID_ARGUMENT, leaving the separator as
   it was, for one that the calculator would read as part of an expression
   (a digit, an operator, a parenthesis, 'E', 'e', '$'), a blank, a control
   character or a byte beyond ASCII (the C++ tallix::SeparatorError). */
TALLIX_EXPORT tallix_status tallix_set_thousands_separator(tallix_calculator* calc, char separator);

/* Calculates the expression, calling the callbacks on this thread as the
   calculation goes. Returns TALLIX_OK; TALLIX_FAILED after an error (its
   report went to the error handler), TALLIX_OVERFLOW, TALLIX_DIVISION_BY_ZERO
   or TALLIX_STOPPED (no report), each with the value 0. TALLIX_BUSY when
   `calc` is calculating already (on another thread, or this call comes from
   one of its callbacks): the running calculation goes on intact.
     "2*(3+4)^2"  -> TALLIX_OK, value 98
     "1/0"        -> TALLIX_FAILED, report 1 "Divide by Zero"
     "7%0"        -> TALLIX_DIVISION_BY_ZERO */
TALLIX_EXPORT tallix_status tallix_calculate(tallix_calculator* calc);

/* Asks the calculation running on `calc` to stop before its next step (or
   within a few thousand characters of a step over a long text): it
   reports 8 "Calculation cancelled" and returns TALLIX_FAILED with the value
   0, as when the work bound stops it. Safe from any thread, from the
   callbacks and from a signal handler; a request made while nothing
   calculates is dropped when the next tallix_calculate starts. */
TALLIX_EXPORT void tallix_cancel(tallix_calculator* calc);

/* Returns the value of the last calculation (0 when it failed) as a double,
   exactly. */
TALLIX_EXPORT double tallix_value(const tallix_calculator* calc);

/* Returns the value of the last calculation as its 6 bytes. */
TALLIX_EXPORT tallix_real tallix_value_real(const tallix_calculator* calc);

/* Returns the C++ ErrorFlag of the last calculation: 1 when an error report
   (or a stop without one) stopped it, else 0. An exception's status leaves
   it 0, so it is not "failed" in the sense of a result, which an exception
   fails too (tallix_result_status). May be called from the callbacks. */
TALLIX_EXPORT int tallix_error_flag(const tallix_calculator* calc);

/* Returns the number of the last error report of this calculator, 0 when
   there has been none; a successful calculation keeps it. */
TALLIX_EXPORT int tallix_error_number(const tallix_calculator* calc);

/* Returns the text of the last error report ("" when none), valid until the
   next tallix_calculate or tallix_free on `calc`. */
TALLIX_EXPORT const char* tallix_error_text(const tallix_calculator* calc, size_t* length);

/* ---- One call ---- */

/* The significant digits of a result's text when the options say 0. */
#define TALLIX_DEFAULT_PRECISION 12

/* How tallix_evaluate reads the text and writes the result. All zero (or a
   NULL pointer) gives the defaults. */
typedef struct tallix_options {
  int precision; /* significant digits of the text, 2..18 (clamped); 0: TALLIX_DEFAULT_PRECISION */
  char decimal_separator;   /* of the text; 0: the regional settings' */
  char thousands_separator; /* removed from the text with the blanks; 0: the regional settings' */
  uint64_t max_work;        /* as tallix_set_max_work; 0: no bound */
} tallix_options;

/* Everything one tallix_evaluate gave. */
typedef struct tallix_result tallix_result;

/* Calculates the `length` bytes at `text` on a calculator of its own, asking
   `lookup` (with `user`; NULL refuses every name) for each name, and returns
   the result: the status as tallix_calculate gives it, the value, its text,
   and every error report in order. Returns NULL only when out of memory;
   tallix_result_status(NULL) is TALLIX_OUT_OF_MEMORY, so a host may read the
   status first. A separator of `options` that cannot be one (see
   tallix_set_thousands_separator) calculates nothing: the status is
   TALLIX_INVALID_ARGUMENT. Free the result with tallix_result_free. */
TALLIX_EXPORT tallix_result* tallix_evaluate(const char* text, size_t length,
                                             tallix_lookup_fn lookup, void* user,
                                             const tallix_options* options);

/* Frees `result`; NULL is ignored. */
TALLIX_EXPORT void tallix_result_free(tallix_result* result);

/* Returns the result's status (see tallix_calculate). */
TALLIX_EXPORT tallix_status tallix_result_status(const tallix_result* result);

/* Returns the value (0 when the calculation failed) as a double, exactly. */
TALLIX_EXPORT double tallix_result_value(const tallix_result* result);

/* Returns the value as its 6 bytes. */
TALLIX_EXPORT tallix_real tallix_result_value_real(const tallix_result* result);

/* Returns the value written with the options' precision and decimal
   separator ("98", "0.333333333333"; "0" after a failure). */
TALLIX_EXPORT const char* tallix_result_text(const tallix_result* result, size_t* length);

/* Returns the message of what ended the calculation without a report, for
   a status other than TALLIX_OK and TALLIX_FAILED: "Floating point
   overflow" ("Not a number" for a NaN given as a value), "Division by zero", or why a separator of
   the options cannot be one ("thousands separator '5' cannot be a separator: it is a digit"); ""
   otherwise. */
TALLIX_EXPORT const char* tallix_result_message(const tallix_result* result, size_t* length);

/* Returns how many error reports the calculation made. */
TALLIX_EXPORT size_t tallix_result_report_count(const tallix_result* result);

/* Returns the number of report `index` (from 0, in the order made); 0 when
   there is no such report. */
TALLIX_EXPORT int tallix_result_report_number(const tallix_result* result, size_t index);

/* Returns the text of report `index`; "" when there is no such report. */
TALLIX_EXPORT const char* tallix_result_report_text(const tallix_result* result, size_t index,
                                                    size_t* length);

/* ---- A compiled formula ---- */

/* A text compiled once and calculated again and again with values by
   position, each time with the result that tallix_evaluate gives for the
   same answers: the C++ tallix::Formula. */
typedef struct tallix_formula tallix_formula;

/* Compiles the `length` bytes at `text` with `options` (NULL: the defaults;
   the separators left 0 are those in force now). A text that does not
   compile into a program is still a formula, calculated on each call as
   tallix_evaluate calculates it; one with a separator that cannot be one
   gives TALLIX_INVALID_ARGUMENT on each call. Returns NULL when out of memory
   or for a NULL text with a length. Free it with tallix_formula_free. */
TALLIX_EXPORT tallix_formula* tallix_compile(const char* text, size_t length,
                                             const tallix_options* options);

/* Frees `formula`; NULL is ignored. */
TALLIX_EXPORT void tallix_formula_free(tallix_formula* formula);

/* Returns how many names the text holds: the values tallix_formula_evaluate
   takes. In a text that does not compile, a name is each operand that is no
   number, as the rewriting reads them ("1E" in "2*1E"). */
TALLIX_EXPORT size_t tallix_formula_name_count(const tallix_formula* formula);

/* Returns name `index` (from 0, in order of first appearance, each once),
   valid while the formula lives; "" when there is no such name. */
TALLIX_EXPORT const char* tallix_formula_name(const tallix_formula* formula, size_t index,
                                              size_t* length);

/* Returns 1 when the names hold every name that the calculation can ask for;
   0 for a text that does not compile and where the rewriting can make a name
   as it goes ("A(2)" asks for "A2", "A-" for "A-"), which by position is
   refused (error 3), and for a NULL formula. */
TALLIX_EXPORT int tallix_formula_names_complete(const tallix_formula* formula);

/* Calculates the formula with values[i] for name i, `count` of them: a name
   without a value is refused (error 3); a value is stored as
   tallix_real_from_double stores it (0 below 2^-128), and one beyond the Real
   range, or a NaN, ends the calculation with TALLIX_OVERFLOW when its name is
   asked. Returns
   the result as tallix_evaluate does (its text is written when first read);
   NULL only when out of memory; TALLIX_INVALID_ARGUMENT for a NULL formula,
   or NULL values with a count. Evaluating changes nothing in the formula:
   threads may evaluate one formula at once.
     "A*2+B", {100, 1}  -> 201
     "A*2+B", {100}     -> TALLIX_FAILED, report 3 "Unrecognized Variable B" */
TALLIX_EXPORT tallix_result* tallix_formula_evaluate(const tallix_formula* formula,
                                                     const double* values, size_t count);

/* Calculates as tallix_formula_evaluate, with each value as its 6 bytes. */
TALLIX_EXPORT tallix_result* tallix_formula_evaluate_real(const tallix_formula* formula,
                                                          const tallix_real* values, size_t count);

/* ---- Former names, kept for one version ---- */

#if defined(__GNUC__) || defined(__clang__)
#define TALLIX_DEPRECATED(replacement) __attribute__((deprecated("use " replacement)))
#else
#define TALLIX_DEPRECATED(replacement)
#endif

/* tallix_free; every object of this interface is freed by a _free now. */
TALLIX_EXPORT void tallix_destroy(tallix_calculator* calc) TALLIX_DEPRECATED("tallix_free");
/* tallix_error_flag, named for what it reads. */
TALLIX_EXPORT int tallix_failed(const tallix_calculator* calc)
    TALLIX_DEPRECATED("tallix_error_flag");
/* tallix_result_value_real, as tallix_value_real is to tallix_value. */
TALLIX_EXPORT tallix_real tallix_result_real(const tallix_result* result)
    TALLIX_DEPRECATED("tallix_result_value_real");

/* ---- A formula over columns of values ---- */

/* The values of one name over the rows of tallix_formula_columns: a double
   per row (`doubles`), a 6-byte value per row (`reals`, when `doubles` is
   NULL), or, when both are NULL, `every_row` for every row. Rows lie
   `stride` bytes apart (0: one after another; negative runs backwards; the
   values need not be aligned). A double beyond the Real range ends its row
   with TALLIX_ROW_OVERFLOW when its name is asked, as in
   tallix_formula_evaluate. `known`, when not NULL, holds a byte per row: 0
   refuses the name in that row (error 3), a missing value. */
typedef struct tallix_column {
  const double* doubles;
  const tallix_real* reals;
  ptrdiff_t stride;
  double every_row;
  const unsigned char* known;
} tallix_column;

/* How tallix_formula_columns shares out its rows. All zero (or a NULL
   pointer) gives the defaults. */
typedef struct tallix_columns_options {
  unsigned threads; /* threads calculating blocks of rows; 0 or 1: the calling one only */
  int portable;     /* nonzero: without the processor's wider vector instructions
                       (also set by the environment variable TALLIX_PORTABLE=1) */
} tallix_columns_options;

/* How one row ended: TALLIX_ROW_OK, the TALLIX_ERROR_ number (1..8) of the
   first error report that stopped it, TALLIX_ROW_FAILED when it stopped
   without a report, or what ended it without a report as tallix_status
   tells it for one calculation. */
enum {
  TALLIX_ROW_OK = 0,
  TALLIX_ROW_FAILED = 9,            /* stopped without a report ("5*-") */
  TALLIX_ROW_OVERFLOW = 16,         /* as TALLIX_OVERFLOW */
  TALLIX_ROW_DIVISION_BY_ZERO = 17, /* as TALLIX_DIVISION_BY_ZERO */
  TALLIX_ROW_INVALID_ARGUMENT = 18, /* a separator of the options that cannot be one */
  TALLIX_ROW_INTERNAL_ERROR = 19    /* anything else, out of memory among it */
};

/* Calculates the formula for each of `rows` rows, with row r of columns[i]
   for name i (a name without a column is refused in every row): values[r]
   gets the row's value (0 when it failed) and, when `statuses` is not NULL,
   statuses[r] its TALLIX_ROW_ status; each row exactly as
   tallix_formula_evaluate gives it for that row's values. The formula's work
   bound holds for each row. Returns TALLIX_OK (rows may still have failed:
   see the statuses), TALLIX_INVALID_ARGUMENT for a NULL formula, or NULL
   columns with a count or values with rows, TALLIX_OUT_OF_MEMORY.
     "A*2+B", A = {1, 2, 3}, B every row 1  -> values {3, 5, 7} */
TALLIX_EXPORT tallix_status tallix_formula_columns(const tallix_formula* formula,
                                                   const tallix_column* columns,
                                                   size_t column_count, size_t rows, double* values,
                                                   unsigned char* statuses,
                                                   const tallix_columns_options* options);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TALLIX_TALLIX_C_H_ */
