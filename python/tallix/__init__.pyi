"""The Tallix expression calculator: the types of its functions and classes."""

import enum
from collections.abc import Callable, Mapping
from typing import overload

from tallix._tallix import ColumnsResult as ColumnsResult
from tallix._tallix import EDivByZero as EDivByZero
from tallix._tallix import EOverflow as EOverflow
from tallix._tallix import DEFAULT_PRECISION as DEFAULT_PRECISION
from tallix._tallix import Error as Error
from tallix._tallix import EvaluateResult as EvaluateResult
from tallix._tallix import Formula as Formula
from tallix._tallix import Tallix as Tallix
from tallix._tallix import _Number
from tallix._tallix import __version__ as __version__

__all__: list[str]

class Status(enum.IntEnum):
    """How one row of Formula.columns ended."""
    OK = 0
    DIVIDE_BY_ZERO = 1
    UNBALANCED_PARENTHESES = 2
    UNRECOGNIZED_VARIABLE = 3
    INVALID_EXPRESSION = 4
    OVERFLOW = 5
    MISSING_OPERATOR = 6
    WORK_LIMIT = 7
    CANCELLED = 8
    FAILED = 9
    EOVERFLOW = 16
    EDIVBYZERO = 17
    INVALID_ARGUMENT = 18
    OTHER_EXCEPTION = 19

@overload
def evaluate(
    text: str,
    variables: Mapping[str, _Number | None] | Mapping[bytes, _Number | None] | Callable[[str], _Number | None] | None = None,
    *,
    precision: int = ...,
    decimal: str | bytes = ".",
    thousands: str | bytes = ",",
    comma_decimal: bool = False,
    max_work: int = 0,
    steps: bool = False,
    **values: _Number | None,
) -> EvaluateResult[str]: ...
@overload
def evaluate(
    text: bytes,
    variables: Mapping[str, _Number | None] | Mapping[bytes, _Number | None] | Callable[[bytes], _Number | None] | None = None,
    *,
    precision: int = ...,
    decimal: str | bytes = ".",
    thousands: str | bytes = ",",
    comma_decimal: bool = False,
    max_work: int = 0,
    steps: bool = False,
    **values: _Number | None,
) -> EvaluateResult[bytes]: ...

@overload
def compile(
    text: str,
    *,
    precision: int = ...,
    decimal: str | bytes = ".",
    thousands: str | bytes = ",",
    comma_decimal: bool = False,
    max_work: int = 0,
) -> Formula[str]: ...
@overload
def compile(
    text: bytes,
    *,
    precision: int = ...,
    decimal: str | bytes = ".",
    thousands: str | bytes = ",",
    comma_decimal: bool = False,
    max_work: int = 0,
) -> Formula[bytes]: ...

def format_number(value: _Number, precision: int, decimal: str | bytes = ".") -> str: ...
def parse_number(text: str | bytes) -> float: ...
@overload
def translate_comma_decimal(text: str) -> str: ...
@overload
def translate_comma_decimal(text: bytes) -> bytes: ...
