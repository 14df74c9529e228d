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

// A separator is one ASCII character; '' for the thousands means none.
function separator(text, what, emptyAllowed) {
  if (!(emptyAllowed ? /^[\x00-\x7f]?$/ : /^[\x00-\x7f]$/).test(single(text, what))) {
    throw new RangeError(`${what} must be one ASCII character`);
  }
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
  { precision = 12, decimal = '.', thousands = ',', max_work = 0, steps = false } = {},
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
