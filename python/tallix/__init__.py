"""The Tallix expression calculator.

Every value is a 6-byte Real computed in 80-bit extended arithmetic and
written back into the text between steps, exactly as the C++ component does.

evaluate(text, variables)   one calculation, its whole outcome as a result
compile(text)               a Formula: the text read once, calculated many times,
                            also over columns of values at once (Formula.columns)
Status                      how a row of Formula.columns ended
Tallix                      the component, with its events as callables
format_number, parse_number the calculator's own number writer and reader
translate_comma_decimal     numbers typed as 1.234,5 made into the calculator's

>>> import tallix
>>> tallix.evaluate('2*(3+4)^2').value
98.0
"""

try:
    from tallix._tallix import (
        DEFAULT_PRECISION,
        ColumnsResult,
        EDivByZero,
        EOverflow,
        Error,
        EvaluateResult,
        Formula,
        Tallix,
        __version__,
    )
except ModuleNotFoundError as _missing:
    if _missing.name != "tallix._tallix":
        raise
    import os.path

    _here = os.path.dirname(os.path.abspath(__file__))
    raise ImportError(
        f"tallix: the compiled module _tallix is not in {_here}. This is the package's "
        "source folder (Python imports it when it runs from the folder above it, such as "
        "python/ of the checkout). Install the package (python3 -m pip install "
        "--no-build-isolation . from the checkout) and run from another folder, or build it "
        "with CMake and put build/default/python/site first on PYTHONPATH.",
        name="tallix._tallix",
    ) from None

import enum

from tallix import _tallix

_evaluate = _tallix._evaluate

__all__ = [
    "DEFAULT_PRECISION",
    "ColumnsResult",
    "EDivByZero",
    "EOverflow",
    "Error",
    "EvaluateResult",
    "Formula",
    "Status",
    "Tallix",
    "__version__",
    "compile",
    "evaluate",
    "format_number",
    "parse_number",
    "translate_comma_decimal",
]


class Status(enum.IntEnum):
    """How one row of Formula.columns ended (ColumnsResult.statuses): calculated,
    stopped by an error report (the number of the first), stopped without
    one, or ended by an exception (its kind)."""

    OK = 0
    DIVIDE_BY_ZERO = 1
    UNBALANCED_PARENTHESES = 2
    UNRECOGNIZED_VARIABLE = 3
    INVALID_EXPRESSION = 4
    OVERFLOW = 5
    MISSING_OPERATOR = 6
    WORK_LIMIT = 7
    CANCELLED = 8
    FAILED = 9  # stopped without a report, as '5*-' stops
    EOVERFLOW = 16  # a number beyond the Real range (tallix.EOverflow)
    EDIVBYZERO = 17  # a remainder by zero (tallix.EDivByZero)
    INVALID_ARGUMENT = 18  # a separator that cannot be one
    OTHER_EXCEPTION = 19


def evaluate(text, variables=None, *, precision=DEFAULT_PRECISION, decimal=".", thousands=",",
             comma_decimal=False, max_work=0, steps=False, **values):
    """Calculate `text` and return its whole outcome as an EvaluateResult.

    text       str or bytes; bytes need not be UTF-8 (the calculator works on
               bytes). The texts in the result have the type of `text`.
    variables  a mapping from name to number, or a callable name -> number; None
               as a value (or a missing key) refuses the name, which the
               calculator reports as error 3. Without variables every name is
               refused. A number is a float, an int or anything with __float__
               (not a str nor a complex), or the 6 bytes of a Real.
    **values   the values as keywords instead: evaluate('A*2', A=3). A keyword
               that is none of the names in the text raises TypeError, as for
               a Formula. The options' names are the options' own: a name such
               as `steps` or `text` takes its value from `variables`.
    precision  significant digits of result.text, 2 to 18 (ValueError outside).
    decimal    decimal separator of result.text: one ASCII character that the
               calculator does not read as part of an expression.
    thousands  removed from the text before it is calculated; '' removes none.
    comma_decimal
               read the numbers as typed with ',' as the decimal separator and
               '.' as the thousands separator: '1.234,5*2' is 1234.5*2 (see
               translate_comma_decimal). A number that could be misread ('1.5',
               '1,234.5') raises ValueError with the reason. Leave `thousands`
               as it is; result.text is still written with `decimal`.
    max_work   the bound on the calculation's work, as Tallix.max_work; 0: none.
    steps      also record the text after each rewrite in result.steps (a copy
               of the text per step: for long texts, Tallix.on_step instead).

    Errors the calculator reports do not raise: they are in result.errors. A
    number beyond the range of Real raises tallix.EOverflow and a remainder by
    zero tallix.EDivByZero; the exception's `result` attribute holds the outcome
    so far. An exception raised by `variables` leaves evaluate unchanged.
    Ctrl-C (a KeyboardInterrupt) on the main thread cancels the calculation and
    raises. A separator that `tallix --thousands` or `--decimal` refuses raises
    ValueError with its message; an argument of another type, TypeError.

    >>> tallix.evaluate('2*(3+4)^2').value
    98.0
    >>> tallix.evaluate('A*B', A=100).errors
    ((3, 'Unrecognized Variable B'),)
    """
    return _evaluate(text, variables, precision, decimal, thousands, comma_decimal, max_work, steps,
                     values)


def compile(text, *, precision=DEFAULT_PRECISION, decimal=".", thousands=",", comma_decimal=False, max_work=0):
    """Compile `text` once into a Formula, to be calculated many times with values
    for its names. Each calculation gives what tallix.evaluate(text, values, ...)
    gives with the same options, bit for bit.

    The arguments are those of tallix.evaluate, and raise as it does; a text
    that comma_decimal refuses is refused here.

    >>> f = tallix.compile('A*2+B')
    >>> f.names
    ('A', 'B')
    >>> f(A=100, B=1).value
    201.0
    >>> list(f.columns(A=[1, 2, 3], B=[0.5, 0.5, 0.5]).values)
    [2.5, 4.5, 6.5]
    """
    return Formula(text, precision=precision, decimal=decimal, thousands=thousands,
                   comma_decimal=comma_decimal, max_work=max_work)


def format_number(value, precision, decimal="."):
    """Write `value` as the calculator writes numbers.

    value is a float (stored as a Real first) or a Real's 6 bytes; precision is
    the number of significant digits, 2 to 18 (outside, the nearest; 20 gives 18).
    Raises tallix.EOverflow for a value beyond the range of Real.

    >>> tallix.format_number(1/3, 12)
    '0.333333333333'
    >>> tallix.format_number(2**40, 12, ',')
    '1,09951162778E12'
    """
    return _tallix._format_number(value, precision, decimal)


def parse_number(text):
    """Read the whole of `text` as the calculator reads a number, as a float.

    Raises ValueError when `text` is not a number (the message tells where reading
    stopped) and tallix.EOverflow for a number beyond the range of Real.

    >>> tallix.parse_number('2E$A')
    20000000000.0
    """
    return _tallix._parse_number(text)


def translate_comma_decimal(text):
    """Translate a text typed with ',' as the decimal separator and '.' as the
    thousands separator into the text the calculator reads, as comma_decimal
    does; the result has the type of `text`. For Tallix, whose expression is
    read as the component reads it.

    Only numbers change. A '.' is read only between groups of three digits
    after a first group of one to three, a ',' once, with a digit after it;
    a number that breaks these rules raises ValueError with the reason, never
    a guess. Names and numbers without separators stay as typed.

    >>> tallix.translate_comma_decimal('1.234,5*2')
    '1234.5*2'
    >>> tallix.translate_comma_decimal('1.5*2')
    Traceback (most recent call last):
      ...
    ValueError: '1.5' at 1: a '.' separates thousands here: three digits after each, 1 to 3 before the first (1.234.567,5)
    """
    return _tallix._translate_comma_decimal(text)
