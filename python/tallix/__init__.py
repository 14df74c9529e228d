"""The Tallix expression calculator.

Every value is a 6-byte Real computed in 80-bit extended arithmetic and
written back into the text between steps, exactly as the C++ component does.

evaluate(text, variables)   one calculation, its whole outcome as a result
compile(text)               a Formula: the text read once, calculated many times
Tallix                      the component, with its events as callables
format_number, parse_number the calculator's own number writer and reader

>>> import tallix
>>> tallix.evaluate('2*(3+4)^2').value
98.0
"""

from tallix._tallix import (
    EDivByZero,
    EOverflow,
    Error,
    EvaluateResult,
    Formula,
    Tallix,
    __version__,
    compile,
    evaluate,
    format_number,
    parse_number,
)

__all__ = [
    "EDivByZero",
    "EOverflow",
    "Error",
    "EvaluateResult",
    "Formula",
    "Tallix",
    "__version__",
    "compile",
    "evaluate",
    "format_number",
    "parse_number",
]
