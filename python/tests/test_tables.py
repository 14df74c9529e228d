"""The cases of the C++ Calculate tables, through evaluate and through Tallix.

Each row gives the expression, how the host answers and the whole expected
outcome: the value's bytes, every event in order, the expression afterwards,
the exception and the error fields. The rows come from the C++ sources
themselves (tallix_table_dump), so both languages check the same cases.
"""

import pytest

import tallix
from conftest import load_rows

ROWS = load_rows()
FLAG = b" [flagged]"
ZERO = bytes(6)


def real_to_float(real):
    """The value of a Real's 6 bytes, decoded here rather than by the module."""
    if real[0] == 0:
        return 0.0
    fraction = int.from_bytes(real[1:5] + bytes([real[5] & 0x7F]), "little")
    value = (1 + fraction / 2**39) * 2.0 ** (real[0] - 129)
    return -value if real[5] & 0x80 else value


class Host:
    """Answers as the C++ tables' host: known names, else refuse, or (a lazy
    host) accept without writing, which gives the slot's last value."""

    def __init__(self, row, calc=None):
        self.variables = row["variables"]
        self.lazy = row["accept_unknown_without_value"]
        self.slot = ZERO
        self.calc = calc
        self.events = []

    def flagged(self, event):
        return event + FLAG if self.calc is not None and self.calc.error_flag else event

    def get(self, name):
        if name in self.variables:
            self.slot = self.variables[name]
            answer = self.slot
        else:
            answer = self.slot if self.lazy else None
        self.events.append(self.flagged(b"get " + name + (b" ok" if answer else b" refused")))
        return answer

    def error(self, number, text):
        self.events.append(self.flagged(b"error %d " % number + text))


def errors_of(events):
    out = []
    for event in events:
        if event.startswith(b"error "):
            number, text = event[6:].split(b" ", 1)
            out.append((int(number), text.removesuffix(FLAG)))
    return out


def expected_after(row):
    if row["after"] is not None:
        return row["after"]
    return row["expression"].replace(b" ", b"").replace(b",", b"")


def expected_last_error(row):
    if row["last_error"] is not None:
        return row["last_error"]
    errors = errors_of(row["events"])
    return errors[-1] if errors else (0, b"")


def exception_text(error):
    return f"{type(error).__name__}: {error}".encode()


def row_id(row):
    # TABLE/CalculateTableTest/ROW
    table, _, name = row["name"].split("/")
    return f"{table}/{name}"


@pytest.mark.parametrize(
    "row",
    [r for r in ROWS if r["has_handler"] and not r["before"]],
    ids=row_id,
)
def test_evaluate_matches_the_table(row):
    host = Host(row)
    if host.lazy:
        variables = host.get
    else:
        # A plain dict of floats: the path that reads the mapping once.
        variables = {name: real_to_float(real) for name, real in row["variables"].items()}
    try:
        result = tallix.evaluate(row["expression"], variables, max_work=row["max_work"])
        exception = b""
    except tallix.Error as e:
        result = e.result
        exception = exception_text(e)
    assert exception == row["exception"]
    assert result.real == row["value"]
    assert result.value == real_to_float(row["value"])
    assert result.errors == tuple(errors_of(row["events"]))
    # Failed: the error flag, or an exception left the calculation.
    assert result.failed == (row["failed"] or bool(row["exception"]))
    assert result.expression_after == expected_after(row)
    if host.lazy:
        gets = [e.removesuffix(FLAG) for e in row["events"] if e.startswith(b"get ")]
        assert host.events == gets


@pytest.mark.parametrize("row", ROWS, ids=row_id)
def test_tallix_matches_the_table(row):
    calc = tallix.Tallix()
    calc.max_work = row["max_work"]
    host = Host(row, calc)
    calc.on_get_variable = host.get if row["has_handler"] else None
    calc.on_error = host.error
    for earlier in row["before"]:
        calc.expression = earlier
        try:
            calc.calculate()
        except tallix.Error:
            pass
    host.events.clear()
    calc.expression = row["expression"]
    exception = b""
    try:
        calc.calculate()
    except tallix.Error as e:
        exception = exception_text(e)
    assert exception == row["exception"]
    assert host.events == row["events"]
    assert calc.real == row["value"]
    assert calc.expression == expected_after(row)
    assert calc.error_flag == row["failed"]
    assert (calc.error_number, calc.error_text) == expected_last_error(row)


def test_the_tables_are_all_here():
    # Every table of the C++ suite, with rows that use each kind of host.
    tables = {row["name"].split("/")[0] for row in ROWS}
    assert {"Interface", "Driver", "Host", "Group", "Flat", "Operation"} <= tables
    assert len(ROWS) > 200
    assert any(r["accept_unknown_without_value"] for r in ROWS)
    assert any(not r["has_handler"] for r in ROWS)
