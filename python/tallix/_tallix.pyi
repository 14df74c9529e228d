"""The compiled calculator; import it as the package tallix."""

from collections.abc import Callable, Iterable, Mapping
from typing import Any, Generic, Protocol, SupportsFloat, TypeVar, overload

__version__: str
DEFAULT_PRECISION: int

_T = TypeVar("_T", str, bytes)
# A value for the calculator: a float (or anything with __float__) or the 6
# bytes of a Real.
_Number = SupportsFloat | bytes

class Error(Exception):
    """Base of the exceptions that leave the calculator."""
    result: EvaluateResult[str] | EvaluateResult[bytes]

class EOverflow(Error, OverflowError):
    """A number beyond the range of Real (about 1.7E38)."""

class EDivByZero(Error, ZeroDivisionError):
    """A remainder (%) of whole numbers by zero."""

class EvaluateResult(Generic[_T]):
    """The whole outcome of one evaluate call: a frozen, comparable value."""
    def __init__(
        self,
        value: float,
        text: str,
        real: bytes,
        errors: Iterable[tuple[int, _T]],
        failed: bool,
        expression_after: _T,
        steps: Iterable[_T] = (),
    ) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __float__(self) -> float: ...
    def __int__(self) -> int: ...
    @property
    def value(self) -> float: ...
    @property
    def text(self) -> str: ...
    @property
    def real(self) -> bytes: ...
    @property
    def errors(self) -> tuple[tuple[int, _T], ...]: ...
    @property
    def failed(self) -> bool: ...
    @property
    def expression_after(self) -> _T: ...
    @property
    def steps(self) -> tuple[_T, ...]: ...

def _evaluate(
    text: str | bytes,
    variables: object,
    precision: object,
    decimal: object,
    thousands: object,
    comma_decimal: object,
    max_work: object,
    steps: object,
    values: dict[str, object],
    /,
) -> EvaluateResult[str] | EvaluateResult[bytes]: ...

class Formula(Generic[_T]):
    """A text compiled once, calculated with the values of its names."""
    @overload
    def __init__(
        self: Formula[str],
        text: str,
        *,
        precision: int = 12,
        decimal: str | bytes = ".",
        thousands: str | bytes = ",",
        comma_decimal: bool = False,
        max_work: int = 0,
    ) -> None: ...
    @overload
    def __init__(
        self: Formula[bytes],
        text: bytes,
        *,
        precision: int = 12,
        decimal: str | bytes = ".",
        thousands: str | bytes = ",",
        comma_decimal: bool = False,
        max_work: int = 0,
    ) -> None: ...
    @property
    def names(self) -> tuple[_T, ...]: ...
    @property
    def text(self) -> _T: ...
    @property
    def names_complete(self) -> bool: ...
    @property
    def compiled(self) -> bool: ...
    def __call__(
        self,
        values: Mapping[str, _Number | None] | Mapping[bytes, _Number | None] | Callable[[_T], _Number | None] | None = None,
        /,
        **names: _Number | None,
    ) -> EvaluateResult[_T]: ...
    def columns(
        self,
        columns: Mapping[str, Iterable[_Number | None]] | Mapping[bytes, Iterable[_Number | None]] | _Frame | None = None,
        /,
        *,
        threads: int = 1,
        **names: Iterable[_Number | None],
    ) -> ColumnsResult[_T]: ...

# What reads as a mapping of columns: a pandas DataFrame.
class _Frame(Protocol):
    def keys(self) -> Iterable[object]: ...
    def __getitem__(self, name: Any, /) -> Any: ...

class ColumnsResult(Generic[_T]):
    """The outcome of Formula.columns: a value and a status per row."""
    # NumPy's arrays (float64, uint8) where NumPy is installed, else
    # array('d') and array('B').
    @property
    def values(self) -> Any: ...
    @property
    def statuses(self) -> Any: ...
    @property
    def failed(self) -> int: ...
    def __len__(self) -> int: ...
    def result(self, row: int, /) -> EvaluateResult[_T]: ...

class Tallix:
    """The calculator component."""
    expression: str | bytes
    interval: int
    thousands: str
    max_work: int
    on_get_variable: Callable[[str | bytes], _Number | None] | None
    on_error: Callable[[int, str | bytes], object] | None
    on_step: Callable[[str | bytes], object] | None
    def __init__(self) -> None: ...
    def calculate(self) -> None: ...
    @property
    def value(self) -> float: ...
    @property
    def real(self) -> bytes: ...
    @property
    def error_flag(self) -> bool: ...
    @property
    def error_number(self) -> int: ...
    @property
    def error_text(self) -> str | bytes: ...

def _format_number(value: object, precision: object, decimal: object, /) -> str: ...
def _parse_number(text: object, /) -> float: ...
def _translate_comma_decimal(text: object, /) -> str | bytes: ...
