"""The C interface from Python through ctypes, with no compiler step: every
row of the C++ Calculate tables on a calculator handle and, where it can show
the row, through tallix_evaluate, against the whole expected outcome.

TALLIX_LIBRARY names libtallix.so, TALLIX_CALCULATE_TABLES the rows that
tallix_table_dump wrote (texts as hexadecimal bytes).
"""

import ctypes
import json
import os
import pathlib

import pytest

OK, FAILED, OVERFLOW, DIVISION_BY_ZERO = 0, 1, 2, 3
REFUSE, ANSWER_REAL, ANSWER_DOUBLE = 0, 1, 2
FLAG = b" [flagged]"


class Real(ctypes.Structure):
    _fields_ = [("bytes", ctypes.c_uint8 * 6)]


class Column(ctypes.Structure):
    _fields_ = [
        ("doubles", ctypes.POINTER(ctypes.c_double)),
        ("reals", ctypes.POINTER(Real)),
        ("stride", ctypes.c_ssize_t),
        ("every_row", ctypes.c_double),
        ("known", ctypes.POINTER(ctypes.c_ubyte)),
    ]


ROW_OK, ROW_FAILED, ROW_OVERFLOW, ROW_DIVISION_BY_ZERO = 0, 9, 16, 17


class Options(ctypes.Structure):
    _fields_ = [
        ("precision", ctypes.c_int),
        ("decimal_separator", ctypes.c_char),
        ("thousands_separator", ctypes.c_char),
        ("max_work", ctypes.c_uint64),
    ]


BYTES = ctypes.POINTER(ctypes.c_char)
SIZE_OUT = ctypes.POINTER(ctypes.c_size_t)
LOOKUP = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, BYTES, ctypes.c_size_t,
                          ctypes.POINTER(Real), ctypes.POINTER(ctypes.c_double))
ERROR = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, BYTES, ctypes.c_size_t)


def load_library():
    lib = ctypes.CDLL(os.environ["TALLIX_LIBRARY"])
    handle, result = ctypes.c_void_p, ctypes.c_void_p
    signatures = {
        "tallix_create": (handle, []),
        "tallix_free": (None, [handle]),
        "tallix_set_expression": (ctypes.c_int, [handle, ctypes.c_char_p, ctypes.c_size_t]),
        "tallix_expression": (BYTES, [handle, SIZE_OUT]),
        "tallix_set_lookup": (None, [handle, LOOKUP, ctypes.c_void_p]),
        "tallix_set_error_handler": (None, [handle, ERROR, ctypes.c_void_p]),
        "tallix_set_max_work": (None, [handle, ctypes.c_uint64]),
        "tallix_set_thousands_separator": (None, [handle, ctypes.c_char]),
        "tallix_calculate": (ctypes.c_int, [handle]),
        "tallix_value": (ctypes.c_double, [handle]),
        "tallix_value_real": (Real, [handle]),
        "tallix_error_flag": (ctypes.c_int, [handle]),
        "tallix_error_number": (ctypes.c_int, [handle]),
        "tallix_error_text": (BYTES, [handle, SIZE_OUT]),
        "tallix_evaluate": (result, [ctypes.c_char_p, ctypes.c_size_t, LOOKUP, ctypes.c_void_p,
                                     ctypes.POINTER(Options)]),
        "tallix_result_free": (None, [result]),
        "tallix_result_status": (ctypes.c_int, [result]),
        "tallix_result_value": (ctypes.c_double, [result]),
        "tallix_result_value_real": (Real, [result]),
        "tallix_result_text": (BYTES, [result, SIZE_OUT]),
        "tallix_result_report_count": (ctypes.c_size_t, [result]),
        "tallix_result_report_number": (ctypes.c_int, [result, ctypes.c_size_t]),
        "tallix_result_report_text": (BYTES, [result, ctypes.c_size_t, SIZE_OUT]),
        "tallix_compile": (handle, [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(Options)]),
        "tallix_formula_free": (None, [handle]),
        "tallix_formula_name_count": (ctypes.c_size_t, [handle]),
        "tallix_formula_name": (BYTES, [handle, ctypes.c_size_t, SIZE_OUT]),
        "tallix_formula_evaluate": (result, [handle, ctypes.POINTER(ctypes.c_double),
                                             ctypes.c_size_t]),
        "tallix_formula_columns": (ctypes.c_int, [handle, ctypes.POINTER(Column), ctypes.c_size_t,
                                                  ctypes.c_size_t,
                                                  ctypes.POINTER(ctypes.c_double),
                                                  ctypes.POINTER(ctypes.c_ubyte), ctypes.c_void_p]),
        "tallix_real_from_double": (ctypes.c_int, [ctypes.c_double, ctypes.POINTER(Real)]),
        "tallix_format": (ctypes.c_size_t, [Real, ctypes.c_int, ctypes.c_char, ctypes.c_char_p,
                                            ctypes.c_size_t]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype, function.argtypes = restype, argtypes
    return lib


LIB = load_library()


def text_of(function, *args):
    """A returned text, all its bytes."""
    length = ctypes.c_size_t()
    pointer = function(*args, ctypes.byref(length))
    return ctypes.string_at(pointer, length.value)


def load_rows():
    rows = json.loads(pathlib.Path(os.environ["TALLIX_CALCULATE_TABLES"]).read_text())
    for row in rows:
        for key in ("expression", "value", "exception", "after"):
            row[key] = bytes.fromhex(row[key])
        for key in ("events", "before"):
            row[key] = [bytes.fromhex(t) for t in row[key]]
        row["last_error"] = (row["last_error"][0], bytes.fromhex(row["last_error"][1]))
        row["variables"] = {bytes.fromhex(k): bytes.fromhex(v)
                            for k, v in row["variables"].items()}
    return rows


ROWS = load_rows()


def real_to_float(real):
    """The value of a Real's 6 bytes, decoded here rather than by the library."""
    if real[0] == 0:
        return 0.0
    fraction = int.from_bytes(real[1:5] + bytes([real[5] & 0x7F]), "little")
    value = (1 + fraction / 2**39) * 2.0 ** (real[0] - 129)
    return -value if real[5] & 0x80 else value


def expected_status(row):
    statuses = {b"": FAILED if row["failed"] else OK,
                b"EOverflow: Floating point overflow": OVERFLOW,
                b"EDivByZero: Division by zero": DIVISION_BY_ZERO}
    return statuses[row["exception"]]


class Host:
    """The tables' host: on a handle it answers known names with a double
    and, when lazy, the others with the value left in *real; in one call
    with the 6 bytes."""

    def __init__(self, row, calc=None):
        self.row = row
        self.calc = calc
        self.events = []
        self.lookup = LOOKUP(self.answer)
        self.error = ERROR(self.report)

    def flagged(self, event):
        return event + FLAG if self.calc is not None and LIB.tallix_error_flag(self.calc) else event

    def answer(self, _user, name, length, real, number):
        name = ctypes.string_at(name, length)
        known = self.row["variables"].get(name)
        if known is not None and self.calc is not None:
            number[0] = real_to_float(known)
            answer = ANSWER_DOUBLE
        elif known is not None:
            ctypes.memmove(real, known, 6)
            answer = ANSWER_REAL
        else:
            answer = ANSWER_REAL if self.row["accept_unknown_without_value"] else REFUSE
        self.events.append(self.flagged(b"get " + name + (b" refused" if answer == REFUSE else b" ok")))
        return answer

    def report(self, _user, number, text, length):
        self.events.append(self.flagged(b"error %d " % number + ctypes.string_at(text, length)))


def row_id(row):
    return row["name"].split("/", 1)[1]


@pytest.mark.parametrize("row", ROWS, ids=row_id)
def test_handle_matches_the_table(row):
    calc = LIB.tallix_create()
    try:
        host = Host(row, calc)
        if row["has_handler"]:
            LIB.tallix_set_lookup(calc, host.lookup, None)
        LIB.tallix_set_error_handler(calc, host.error, None)
        LIB.tallix_set_max_work(calc, row["max_work"])
        LIB.tallix_set_thousands_separator(calc, b",")
        for earlier in row["before"]:
            LIB.tallix_set_expression(calc, earlier, len(earlier))
            LIB.tallix_calculate(calc)
        host.events.clear()
        LIB.tallix_set_expression(calc, row["expression"], len(row["expression"]))
        assert LIB.tallix_calculate(calc) == expected_status(row)
        assert host.events == row["events"]
        assert bytes(LIB.tallix_value_real(calc).bytes) == row["value"]
        assert LIB.tallix_value(calc) == real_to_float(row["value"])
        assert text_of(LIB.tallix_expression, calc) == row["after"]
        assert LIB.tallix_error_flag(calc) == row["failed"]
        assert (LIB.tallix_error_number(calc), text_of(LIB.tallix_error_text, calc)) == \
            row["last_error"]
    finally:
        LIB.tallix_free(calc)


@pytest.mark.parametrize(
    "row",
    [r for r in ROWS if r["has_handler"] and not r["before"]
     and not r["accept_unknown_without_value"]],
    ids=row_id,
)
def test_evaluate_matches_the_table(row):
    host = Host(row)
    options = Options(0, b".", b",", row["max_work"])
    result = LIB.tallix_evaluate(row["expression"], len(row["expression"]), host.lookup, None,
                                 ctypes.byref(options))
    try:
        assert LIB.tallix_result_status(result) == expected_status(row)
        events = [e.removesuffix(FLAG) for e in row["events"]]
        assert host.events == [e for e in events if e.startswith(b"get ")]
        reports = [(LIB.tallix_result_report_number(result, i),
                    text_of(LIB.tallix_result_report_text, result, i))
                   for i in range(LIB.tallix_result_report_count(result))]
        assert reports == [(int(e.split(b" ", 2)[1]), e.split(b" ", 2)[2])
                           for e in events if e.startswith(b"error ")]
        real = LIB.tallix_result_value_real(result)
        assert bytes(real.bytes) == row["value"]
        assert LIB.tallix_result_value(result) == real_to_float(row["value"])
        text = ctypes.create_string_buffer(25)
        LIB.tallix_format(real, 12, b".", text, len(text))
        assert text_of(LIB.tallix_result_text, result) == text.value
    finally:
        LIB.tallix_result_free(result)


def expected_row_status(row):
    statuses = {b"EOverflow: Floating point overflow": ROW_OVERFLOW,
                b"EDivByZero: Division by zero": ROW_DIVISION_BY_ZERO}
    if row["exception"]:
        return statuses[row["exception"]]
    for event in row["events"]:
        if event.startswith(b"error "):
            return int(event.split(b" ", 2)[1])
    return ROW_FAILED if row["failed"] else ROW_OK


def row_status_of(result):
    status = LIB.tallix_result_status(result)
    if status == FAILED:
        count = LIB.tallix_result_report_count(result)
        return LIB.tallix_result_report_number(result, 0) if count else ROW_FAILED
    return {OK: ROW_OK, OVERFLOW: ROW_OVERFLOW, DIVISION_BY_ZERO: ROW_DIVISION_BY_ZERO}[status]


# The rows after the table's own, each name's values in turn: the names
# alternate between columns of doubles and of 6-byte values (which take 2.5
# where the doubles go beyond the Real range).
OTHER_ROWS = [-2.5, 3, 1e300, 1099511627777.0]


@pytest.mark.parametrize(
    "row",
    [r for r in ROWS if r["has_handler"] and not r["before"]
     and not r["accept_unknown_without_value"]],
    ids=row_id,
)
def test_columns_match_the_table_and_one_calculation(row):
    options = Options(0, b".", b",", row["max_work"])
    formula = LIB.tallix_compile(row["expression"], len(row["expression"]), ctypes.byref(options))
    try:
        names = [text_of(LIB.tallix_formula_name, formula, i)
                 for i in range(LIB.tallix_formula_name_count(formula))]
        rows = 1 + len(OTHER_ROWS)
        table = [[real_to_float(row["variables"][n]) if n in row["variables"] else 0.0]
                 + [OTHER_ROWS[(r + i) % len(OTHER_ROWS)] for r in range(len(OTHER_ROWS))]
                 for i, n in enumerate(names)]
        keep = []
        columns = (Column * max(1, len(names)))()
        for i, name in enumerate(names):
            known = (ctypes.c_ubyte * rows)(name in row["variables"], *([1] * len(OTHER_ROWS)))
            if i % 2 == 0:
                data = (ctypes.c_double * rows)(*table[i])
                columns[i].doubles = data
            else:
                table[i] = [2.5 if abs(v) > 1e38 else v for v in table[i]]
                data = (Real * rows)(*[real_of(v) for v in table[i]])
                columns[i].reals = data
            columns[i].known = known
            keep += [data, known]
        values = (ctypes.c_double * rows)()
        statuses = (ctypes.c_ubyte * rows)()
        assert LIB.tallix_formula_columns(formula, columns, len(names), rows, values, statuses,
                                          None) == OK
        asked = [e.split(b" ")[1] for e in row["events"] if e.startswith(b"get ")]
        if all(name in names for name in asked):
            assert values[0] == real_to_float(row["value"])
            assert statuses[0] == expected_row_status(row)
        for r in range(1, rows):
            given = (ctypes.c_double * max(1, len(names)))(*[table[i][r] for i in range(len(names))])
            result = LIB.tallix_formula_evaluate(formula, given, len(names))
            try:
                assert values[r] == LIB.tallix_result_value(result)
                assert statuses[r] == row_status_of(result)
            finally:
                LIB.tallix_result_free(result)
    finally:
        LIB.tallix_formula_free(formula)


def real_of(value):
    out = Real()
    assert LIB.tallix_real_from_double(value, ctypes.byref(out)) == OK
    return out


def test_the_tables_are_all_here():
    tables = {row["name"].split("/")[0] for row in ROWS}
    assert {"Interface", "Host", "Group", "Operation", "WorkLimit"} <= tables
    assert len(ROWS) > 200
