// The Tallix calculator in JavaScript, with the same shape as the Python
// module:
//
//   import { evaluate } from './tallix.js';
//   evaluate('2*(3+4)^2').value              // 98
//   evaluate('A*B', { A: 100 }).errors       // [[3, 'Unrecognized Variable B']]
//
// Every value is computed by the C++ component compiled to WebAssembly, so
// results are the same to the bit as in C++ and Python.
import createTallixModule from './tallix_wasm.js';

const wasm = await createTallixModule();

// The significant digits of a result's text unless asked otherwise: the
// calculator's own default.
export const DEFAULT_PRECISION = wasm.DEFAULT_PRECISION;

// A calculator exception (EOverflow, EDivByZero) that left the calculation;
// `result` holds the outcome so far.
export class TallixError extends Error {
  constructor(type, message, result) {
    super(message);
    this.name = type;
    this.type = type;
    this.result = result;
  }
}

function lookupOf(variables, kept) {
  if (variables == null) return null;
  const ask =
    typeof variables === 'function'
      ? variables
      : variables instanceof Map
        ? (name) => variables.get(name)
        : (name) => (Object.hasOwn(variables, name) ? variables[name] : null);
  // The C++ side gets a number, null to refuse, or false when the host's
  // callback threw; the exception is kept and thrown again from evaluate.
  return (name) => {
    try {
      const value = ask(name);
      if (value == null) return null;
      if (typeof value !== 'number') {
        throw new TypeError(`the value of ${name} must be a number, not ${typeof value}`);
      }
      return value;
    } catch (e) {
      kept.push(e);
      return false;
    }
  };
}

function single(text, what) {
  if (typeof text !== 'string') throw new TypeError(`${what} must be a string`);
  return text;
}

// Returns why `c` (one character) cannot be a thousands or decimal
// separator ('a digit', 'an operator', 'a parenthesis', 'part of a
// number's exponent', 'a blank', 'a control character', 'not an ASCII
// character'), or null when it can: the rule of the C++ SeparatorError and
// of `tallix --thousands`.
export function separatorError(c) {
  return wasm.separatorError(single(c, 'c'));
}

// Translates `text`, typed with ',' as the decimal separator and '.' between
// groups of three digits, into the text the calculator reads, which is to be
// calculated with no thousands separator (thousands: ''): the C++
// TranslateCommaDecimal. Returns { text, error: null, position: 0 }, or for
// a number that is not one as typed (a guess is never made) { text: null,
// error, position }, position counting the text's characters from 1.
//   translateCommaDecimal('1.234,5*2').text   // '1234.5*2'
//   translateCommaDecimal('1.5').error        // "'1.5' at 1: a '.' separates thousands here: ..."
export function translateCommaDecimal(text) {
  const out = wasm.translateCommaDecimal(single(text, 'text'));
  if (out.position > 0) out.position = characterAt(text, out.position - 1) + 1;
  return out;
}

// The index in `text` of the character that starts at byte `offset` of its
// UTF-8 form.
function characterAt(text, offset) {
  let bytes = 0;
  let index = 0;
  for (const c of text) {
    if (bytes >= offset) break;
    const code = c.codePointAt(0);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    index += c.length;
  }
  return index;
}

// Checks a separator option; '' is allowed for the thousands (none), which
// the calculator takes as a blank.
function separator(text, what, emptyAllowed) {
  single(text, what);
  if (text === '' && emptyAllowed) return ' ';
  if ([...text].length !== 1) throw new RangeError(`${what} expects one character, not '${text}'`);
  const why = separatorError(text);
  if (why !== null) throw new RangeError(`${what} '${text}' cannot be a separator: it is ${why}`);
  return text;
}

// Significant digits of a result, 2 to 18.
function digits(precision) {
  if (!Number.isInteger(precision) || precision < 2 || precision > 18) {
    throw new RangeError(`precision: '${precision}' is not a whole number from 2 to 18`);
  }
  return precision;
}

// A bound on the work: a whole number of work units, 0 for none (the
// largest a double holds exactly is the largest there is).
function workBound(maxWork) {
  if (!Number.isSafeInteger(maxWork) || maxWork < 0) {
    throw new RangeError(`max_work: '${maxWork}' is not a whole number of work units`);
  }
  return maxWork;
}

// Calculates `text` and returns { value, text, real, errors, failed,
// expression_after, steps }: errors as [number, text] pairs in order, real the
// value's 6 bytes. `variables` is an object or Map from name to number, or a
// function name -> number; null (or a missing name) refuses the name.
// `max_work` bounds the calculation's work as tallix --max-work does (0: none).
// Throws TallixError for EOverflow and EDivByZero, and rethrows what a
// variables function threw.
export function evaluate(
  text,
  variables = null,
  { precision = DEFAULT_PRECISION, decimal = '.', thousands = ',', max_work = 0, steps = false } = {},
) {
  const kept = [];
  const raw = wasm.evaluate(
    single(text, 'text'),
    lookupOf(variables, kept),
    digits(precision),
    separator(decimal, 'decimal', false),
    separator(thousands, 'thousands', true),
    workBound(max_work),
    Boolean(steps),
  );
  if (raw === null) throw kept[0];
  const { exception, ...result } = raw;
  result.real = Uint8Array.from(result.real);
  if (exception !== null) throw new TallixError(exception.type, exception.message, result);
  return result;
}

function unwrap(guarded) {
  if (guarded.exception !== null) {
    throw new TallixError(guarded.exception.type, guarded.exception.message, null);
  }
  return guarded.result;
}

// Writes `value` as the calculator writes numbers (precision 2 to 18).
export function formatNumber(value, precision, decimal = '.') {
  return unwrap(wasm.formatNumber(value, precision, separator(decimal, 'decimal', false)));
}

// Reads the whole of `text` as the calculator reads a number; throws
// RangeError when it is not one, TallixError (EOverflow) beyond the range.
export function parseNumber(text) {
  const { code, value } = unwrap(wasm.parseNumber(single(text, 'text')));
  if (code !== 0) throw new RangeError(`not a number: reading stopped at position ${code}`);
  return value;
}

// The value of a row for the C++ side: a number, or null to refuse the name.
function columnValue(value, name, row) {
  if (value == null) return null;
  if (typeof value !== 'number') {
    throw new TypeError(`column ${name} must hold numbers, not ${typeof value} (row ${row})`);
  }
  return value;
}

function resultOf(raw) {
  const { exception, ...result } = raw;
  result.real = Uint8Array.from(result.real);
  return { exception, result };
}

// The C++ formula of a Formula that is no longer reachable is freed with it.
const formulasFreed = new FinalizationRegistry((handle) => handle.delete());

// A text compiled once and calculated many times, each time with what
// evaluate(text, values, options) gives, bit for bit. Made by compile().
export class Formula {
  #handle;
  #names;

  constructor(text, { precision = DEFAULT_PRECISION, decimal = '.', thousands = ',', max_work = 0 } = {}) {
    this.#handle = new wasm.Formula(
      single(text, 'text'),
      digits(precision),
      separator(decimal, 'decimal', false),
      separator(thousands, 'thousands', true),
      workBound(max_work),
    );
    this.#names = Object.freeze(this.#handle.names());
    formulasFreed.register(this, this.#handle);
  }

  // The names in the text, in order of first use, each once.
  get names() {
    return this.#names;
  }

  // Calculates with `values` (an object or Map from name to number, or a
  // function name -> number), as evaluate does with them: a missing name or
  // null refuses it. Throws as evaluate throws.
  evaluate(values = null) {
    const kept = [];
    const raw = this.#handle.evaluate(lookupOf(values, kept) ?? (() => null));
    if (raw === null) throw kept[0];
    const { exception, result } = resultOf(raw);
    if (exception !== null) throw new TallixError(exception.type, exception.message, result);
    return result;
  }

  // Calculates every row of `columns` at once: an object or Map from name
  // to an array or typed array of numbers (null refuses the name in its
  // row), all of one length; a Float64Array is handed over as it is. A name
  // without a column is refused in every row; other keys are left alone.
  // Returns a Columns: `values` (a Float64Array, 0 where a row failed),
  // `statuses` (a Uint8Array of Status numbers), `failed` (how many rows
  // failed) and `result(row)`. A row that an exception ends has its status
  // and throws nothing. Throws RangeError for columns of different lengths
  // or none of the names, TypeError for a value that is not a number.
  columns(columns) {
    const get =
      columns instanceof Map
        ? (name) => columns.get(name)
        : (name) => (Object.hasOwn(columns, name) ? columns[name] : undefined);
    let rows = -1;
    let first;
    const values = [];
    const present = [];
    for (const name of this.#names) {
      const column = get(name);
      if (column == null) {
        values.push(null);
        present.push(null);
        continue;
      }
      if (typeof column.length !== 'number' || typeof column === 'string') {
        throw new TypeError(`column ${name} must be an array of numbers`);
      }
      if (rows === -1) [rows, first] = [column.length, name];
      if (column.length !== rows) {
        throw new RangeError(
          `columns of different lengths: ${first} has length ${rows}, ${name} has length ${column.length}`,
        );
      }
      if (column instanceof Float64Array) {
        values.push(column);
        present.push(null);
        continue;
      }
      const numbers = new Float64Array(rows);
      const given = new Uint8Array(rows);
      for (let r = 0; r < rows; ++r) {
        const value = columnValue(column[r], name, r);
        given[r] = value === null ? 0 : 1;
        numbers[r] = value ?? 0;
      }
      values.push(numbers);
      present.push(given.every((g) => g === 1) ? null : given);
    }
    if (rows === -1) throw new RangeError('columns needs a column for at least one of the names');
    const out = this.#handle.columns(values, present, rows);
    return new Columns(this, values, present, out);
  }
}

// How a row of Formula.columns ended: calculated, stopped by an error report
// (the number of the first), stopped without one, or ended by an exception.
export const Status = Object.freeze({
  OK: 0,
  DIVIDE_BY_ZERO: 1,
  UNBALANCED_PARENTHESES: 2,
  UNRECOGNIZED_VARIABLE: 3,
  INVALID_EXPRESSION: 4,
  OVERFLOW: 5,
  MISSING_OPERATOR: 6,
  WORK_LIMIT: 7,
  CANCELLED: 8,
  FAILED: 9, // stopped without a report, as '5*-' stops
  EOVERFLOW: 16, // a number beyond the Real range
  EDIVBYZERO: 17, // a remainder by zero
  INVALID_ARGUMENT: 18, // a separator that cannot be one
  OTHER_EXCEPTION: 19,
});

// What Formula.columns gives: a value and a status per row, and the whole
// result of any row on request.
export class Columns {
  #formula;
  #values;
  #present;

  constructor(formula, values, present, { values: out, statuses, failed }) {
    this.#formula = formula;
    this.#values = values;
    this.#present = present;
    this.values = out;
    this.statuses = statuses;
    this.failed = failed;
    Object.freeze(this);
  }

  get length() {
    return this.values.length;
  }

  // The whole result of row `row`, as evaluate of the formula with that
  // row's values gives it; for a row that an exception ended, the result
  // the exception holds. Calculated again from the columns, which are kept
  // (a Float64Array as it is: a change to it shows here).
  result(row) {
    if (!Number.isInteger(row) || row < 0 || row >= this.length) {
      throw new RangeError(`row ${row} is not one of the ${this.length} rows`);
    }
    const names = this.#formula.names;
    const values = new Map();
    names.forEach((name, i) => {
      const column = this.#values[i];
      const known = column !== null && (this.#present[i] === null || this.#present[i][row] !== 0);
      values.set(name, known ? column[row] : null);
    });
    try {
      return this.#formula.evaluate(values);
    } catch (e) {
      if (e instanceof TallixError) return e.result;
      throw e;
    }
  }
}

// Compiles `text` with the options of evaluate except steps: compile('A*2+B')
// .evaluate({ A: 100, B: 1 }).value is 201.
export function compile(text, options = {}) {
  return new Formula(text, options);
}
