"""tallix.compile: a Formula gives what evaluate gives, by a call or over columns."""

import _thread
import array
import subprocess
import sys
import threading
import time
import warnings

import pytest

import tallix
from conftest import load_rows
from test_tables import Host, errors_of, exception_text, expected_after

ROWS = load_rows()


def outcome(calculate):
    """The result, or the exception's kind, message and result."""
    try:
        return calculate()
    except tallix.Error as e:
        return (type(e), str(e), e.result)


def status_of(outcome):
    """The Status of a row that gives `outcome`."""
    if isinstance(outcome, tuple):
        return {tallix.EOverflow: tallix.Status.EOVERFLOW,
                tallix.EDivByZero: tallix.Status.EDIVBYZERO}[outcome[0]]
    if not outcome.failed:
        return tallix.Status.OK
    return outcome.errors[0][0] if outcome.errors else tallix.Status.FAILED


# (text, values, options): each is compiled once and called with the values,
# and must give exactly what evaluate gives.
CASES = [
    ("2*(3+4)^2", {}, {}),
    ("A*2+B", {"A": 100, "B": 1}, {}),
    ("A*2+B", {"A": 100}, {}),  # B refused: error 3
    ("A/3", {"A": 100}, {"precision": 4, "decimal": ","}),
    ("A^B", {"A": 2, "B": 0.5}, {}),
    ("(A+B)*(A-B)/A", {"A": 1.25, "B": bytes.fromhex("870000000044")}, {}),  # a Real's bytes
    ("A+A*A-A/A", {"A": 3}, {}),  # one name, asked four times
    ("1,000*A", {"A": 2}, {}),
    ("1,000*A", {"A": 2}, {"thousands": ""}),
    ("1.000*A", {"A": 2}, {"thousands": "."}),
    ("rate*-x", {"rate": 0.25, "x": 8}, {}),
    ("2E3+E", {"E": 1}, {}),  # the exponent's E is no name
    ("A/0", {"A": 1}, {}),
    ("(A+1", {"A": 1}, {}),
    ("A7%0", {"A7": 7}, {}),  # EDivByZero
    ("A*1E38*10", {"A": 1}, {}),  # EOverflow
    ("A", {"A": 1e300}, {}),  # EOverflow when A is asked
    ("1/0+A", {"A": 1e300}, {}),  # stops before A is asked: no overflow
    ("A+B+C+D", {"A": 1, "B": 2, "C": 3, "D": 4}, {"max_work": 1}),
    ("", {}, {}),
    ("  ", {}, {}),
    (b"A*\xff", {b"A": 2}, {}),
    (b"x+1", {"x": 2}, {}),  # a str key for a name of a bytes text
]


@pytest.mark.parametrize("text,values,options", CASES, ids=[repr(c[0]) for c in CASES])
def test_a_formula_gives_what_evaluate_gives(text, values, options):
    formula = tallix.compile(text, **options)
    expected = outcome(lambda: tallix.evaluate(text, values, **options))
    assert outcome(lambda: formula(values)) == expected
    # Again on the same formula, then as keywords and as one-row columns.
    assert outcome(lambda: formula(values)) == expected
    if all(isinstance(k, str) for k in values):
        assert outcome(lambda: formula(**values)) == expected
    if values:
        out = formula.columns({k: [v, v] for k, v in values.items()})
        result = expected[2] if isinstance(expected, tuple) else expected
        assert [out.result(r) for r in (0, 1)] == [result, result]
        assert list(out.statuses) == [status_of(expected)] * 2
        assert list(out.values) == [result.value] * 2


@pytest.mark.parametrize(
    "row", [r for r in ROWS if r["has_handler"] and not r["before"]], ids=lambda r: r["name"]
)
def test_a_formula_matches_the_table(row):
    formula = tallix.compile(row["expression"], max_work=row["max_work"])
    host = Host(row)
    values = host.get if host.lazy else row["variables"]
    for _ in range(3):  # one formula, calculated again and again
        host.events.clear()
        try:
            result = formula(values)
            exception, kind = b"", None
        except tallix.Error as e:
            result = e.result
            exception, kind = exception_text(e), type(e)
        assert exception == row["exception"]
        assert result.real == row["value"]
        assert result.errors == tuple(errors_of(row["events"]))
        assert result.failed == (row["failed"] or bool(row["exception"]))
        assert result.expression_after == expected_after(row)
        if host.lazy:
            assert host.events == [e.removesuffix(b" [flagged]") for e in row["events"]
                                   if e.startswith(b"get ")]
    if not host.lazy and formula.names and formula.names_complete:
        # The row three times in a column: the same value, status and result.
        out = formula.columns({name: [row["variables"].get(name)] * 3 for name in formula.names})
        assert [out.result(r) for r in range(3)] == [result] * 3
        assert list(out.values) == [result.value] * 3
        assert list(out.statuses) == [status_of((kind, "", result) if kind else result)] * 3


@pytest.mark.parametrize("text,names", [
    ("A*2+B", ("A", "B")),
    ("B+A*B-A", ("B", "A")),
    ("2E3+e-1e5*E2", ("e", "E2")),
    ("x_1 + y", ("x_1", "y")),
    ("1+2", ()),
    (b"A+b", (b"A", b"b")),
])
def test_names_in_order_of_first_use(text, names):
    assert tallix.compile(text).names == names


def test_a_formula_reads_back_from_its_repr():
    formula = tallix.compile("A/3", precision=4, decimal=",", thousands="", max_work=9)
    assert repr(formula) == "Formula('A/3', precision=4, decimal=',', thousands='', max_work=9)"
    again = eval(repr(formula), {"Formula": tallix.Formula})
    assert repr(again) == repr(formula) and again(A=1) == formula(A=1)
    assert formula.text == "A/3" and tallix.compile(b"A").text == b"A"


def test_values_by_call():
    formula = tallix.compile("A*2+B")
    refused = ((3, "Unrecognized Variable B"),)
    assert formula(A=100, B=1).value == 201
    assert formula(A=100, B=None).errors == refused
    assert formula(A=100).errors == refused
    # A mapping may hold other names, as for evaluate.
    assert formula({"A": 1, "B": 2, "C": 3}).value == 4
    # A callable is asked as evaluate asks it: in order, every time.
    asked = []
    assert formula(lambda name: asked.append(name) or 5).value == 15
    assert asked == ["A", "B"]


def test_a_callable_that_raises_leaves_the_call():
    def fail(name):
        raise KeyError(name)

    with pytest.raises(KeyError, match="A"):
        tallix.compile("A+1")(fail)


@pytest.mark.parametrize("call,error,message", [
    (lambda f: f(C=1), TypeError,
     r"^formula got an unexpected keyword argument 'C' \(its names: 'A', 'B'\)$"),
    (lambda f: f({"A": 1}, B=2), TypeError, "as a mapping or as keywords, not both"),
    (lambda f: f([1, 2]), TypeError, "values must be a mapping or a callable"),
    (lambda f: f(A="1"), TypeError, ""),
    (lambda f: f.columns(A=[1], C=[1]), TypeError, "unexpected keyword argument 'C'"),
    (lambda f: f.columns(A=[1, 2], B=[3]), ValueError,
     "^columns of different lengths: 'A' has length 2, 'B' has length 1$"),
    (lambda f: f.columns(), ValueError, "at least one column"),
    (lambda f: f.columns({"C": [1]}), ValueError, "at least one column"),
    (lambda f: f.columns(A="12"), TypeError, "^column 'A' must be an iterable of numbers, not str$"),
    (lambda f: f.columns(A=5), TypeError, "^column 'A' must be an iterable of numbers, not int$"),
    (lambda f: f.columns(A=[1, "x"]), TypeError, ""),
    (lambda f: f.columns([[1]]), TypeError, "columns must be a mapping"),
    (lambda f: f.columns(A=[1], threads=-1), ValueError,
     r"^threads: '-1' is not a number of threads \(0: as many as the processor runs\)$"),
    (lambda f: f.columns(A=[1], threads=2**32), ValueError, "is not a number of threads"),
    (lambda f: f.columns(A=[1], threads=1.5), TypeError, "^threads must be int, not float$"),
    (lambda f: f.columns(A=[1]).result(1), IndexError, "^row 1 is not one of the 1 rows$"),
    (lambda f: f.columns(A=[1]).result(-2), IndexError, "^row -2 is not one of the 1 rows$"),
    (lambda f: f.columns(A=[1]).result("0"), TypeError, "^row must be int, not str$"),
    (lambda f: tallix.compile("A", precision=19), ValueError,
     "^precision: '19' is not a whole number from 2 to 18$"),
    (lambda f: tallix.compile(1), TypeError, "text must be str or bytes"),
    (lambda f: tallix.compile("A", decimal="+"), ValueError,
     r"^decimal '\+' cannot be a separator: it is an operator$"),
    (lambda f: tallix.compile("A", thousands="1"), ValueError,
     "^thousands '1' cannot be a separator: it is a digit$"),
])
def test_bad_values_raise(call, error, message):
    with pytest.raises(error, match=message):
        call(tallix.compile("A*2+B"))


def test_columns_give_a_value_and_a_status_per_row():
    formula = tallix.compile("A*2+B")
    out = formula.columns(A=[1, 2, 3], B=[0.5, None, bytes.fromhex("870000000044")])
    calls = [formula(A=a, B=b) for a, b in [(1, 0.5), (2, None), (3, 98)]]
    assert (list(out.values), list(out.statuses)) == ([2.5, 0, 104], [0, 3, 0])
    assert [out.result(r) for r in range(3)] == calls
    assert (out.failed, len(out), out.result(-2)) == (1, 3, calls[1])
    assert repr(out) == "ColumnsResult(rows=3, failed=1)"
    # Any iterable; a missing column refuses its name in every row; no rows.
    out = formula.columns({"A": (a for a in [1, 2])})
    assert [out.result(r) for r in range(2)] == [formula(A=1), formula(A=2)]
    assert list(out.statuses) == [tallix.Status.UNRECOGNIZED_VARIABLE] * 2
    assert len(formula.columns(A=[], B=[]).values) == 0


def test_a_row_an_exception_ends_has_its_status():
    out = tallix.compile("A*2%B").columns(A=[1, 2, 1e300, 3], B=[1, 0, 1, 2])
    assert list(out.statuses) == [0, tallix.Status.EDIVBYZERO, tallix.Status.EOVERFLOW, 0]
    assert list(out.values) == [0, 0, 0, 0]
    assert out.failed == 2
    assert out.result(2) == outcome(lambda: tallix.evaluate("A*2%B", {"A": 1e300, "B": 1}))[2]


@pytest.mark.parametrize("text,names,rows", [
    ("1/0+A", ("A",), [(1e300,)]),  # stops before A is asked: no overflow
    ("A+B+C+D", ("A", "B", "C", "D"), [(1, 2, 3, 4), (1, None, 3, 4)]),
    ("(A-B)*(A+B)/A", ("A", "B"), [(3, 1), (0, 1), (1e-40, 1), (2**-128, 2**-128)]),
    ("A^B", ("A", "B"), [(2, 0.5), (-2, 0.5), (10, 38), (10, 39)]),
    ("A(2)", ("A",), [(3,)]),  # asks for A2: refused
    ("2*1E", ("1E",), [(5,)]),  # rewritten, not compiled
])
@pytest.mark.parametrize("threads", [1, 3, 0])
def test_each_row_is_what_a_call_gives(text, names, rows, threads):
    formula = tallix.compile(text, max_work=40)
    calls = [outcome(lambda: formula(dict(zip(names, row)))) for row in rows]
    out = formula.columns({name: [row[i] for row in rows] for i, name in enumerate(names)},
                          threads=threads)
    results = [c[2] if isinstance(c, tuple) else c for c in calls]
    assert [out.result(r) for r in range(len(rows))] == results
    assert list(out.values) == [r.value for r in results]
    assert list(out.statuses) == [status_of(c) for c in calls]


def test_threads_give_what_one_thread_gives():
    formula = tallix.compile("(A*1.25-B/7)^2+A%3-B/(A-7)")
    a = [float(i) for i in range(-15000, 15000)]
    b = [i / 8 for i in range(30000)]
    one = formula.columns(A=a, B=b)
    for threads in [2, 8, 0]:
        out = formula.columns(A=a, B=b, threads=threads)
        assert (list(out.values), list(out.statuses)) == (list(one.values), list(one.statuses))
    assert one.failed == 1 and one.statuses[15007] == tallix.Status.DIVIDE_BY_ZERO


def test_the_keyword_threads_is_the_option_and_such_a_name_comes_from_the_mapping():
    formula = tallix.compile("threads*2")
    assert list(formula.columns({"threads": [1, 2]}, threads=2).values) == [2, 4]
    with pytest.raises(ValueError, match="at least one column"):
        formula.columns(threads=2)


def numeric_arrays(np):
    """(id, column): arrays of every real dtype and of several strides,
    each read as float() of its items reads them."""
    base = np.array([-3, -1, 0, 1, 2, 7, 100, 127])
    for dtype in ["float64", "float32", "int8", "uint8", "int16", "uint16", "int32", "uint32",
                  "int64", "uint64", "bool", "float16", "longdouble", ">f8", "<i4", ">i8"]:
        yield dtype, base.astype(dtype) if dtype != "uint8" else np.abs(base).astype(dtype)
    yield "uint64 beyond 2^53", np.array([2**63 + 1025, 2**64 - 1, 2**53 + 1], dtype=np.uint64)
    yield "int64 beyond 2^53", np.array([-2**63, 2**62 + 3, 2**53 + 1], dtype=np.int64)
    yield "float64 beyond Real", np.array([1e39, np.inf, np.nan, -1e39, 1.0])
    wide = np.stack([np.linspace(-10, 10, 41), np.zeros(41)], axis=1)
    yield "a column of a 2-D array", wide[:, 0]
    yield "every other, backwards", np.linspace(-10, 10, 41)[::-2]
    yield "object", np.array([1.5, None, 3, bytes.fromhex("870000000044")], dtype=object)
    yield "array('d')", array.array("d", [1.5, -2.25])
    yield "array('i')", array.array("i", [1, -2])
    yield "memoryview of bytes", memoryview(bytes([1, 2, 255]))


def test_columns_of_every_real_dtype_and_stride():
    np = pytest.importorskip("numpy")
    formula = tallix.compile("A/3+B")
    for name, column in numeric_arrays(np):
        items = column.tolist() if hasattr(column, "tolist") else list(column)
        expected = [outcome(lambda: formula(A=x, B=1)) for x in items]
        out = formula.columns(A=column, B=[1] * len(items))
        got = [out.result(r) for r in range(len(items))]
        assert got == [e[2] if isinstance(e, tuple) else e for e in expected], name
        assert list(out.statuses) == [status_of(e) for e in expected], name
    with pytest.raises(ValueError, match="^column 'A' must be one-dimensional, not 2-dimensional$"):
        formula.columns(A=np.zeros((2, 2)))


def test_a_float64_column_is_read_in_place():
    np = pytest.importorskip("numpy")
    formula = tallix.compile("A*2")
    a = np.arange(4.0)[::-1]
    out = formula.columns(A=a)
    a[0] = 10  # the result reads its row again from the array itself
    assert (list(out.values), out.result(0).value) == ([6, 4, 2, 0], 20)
    # The outcome is NumPy's.
    assert (out.values.dtype, out.statuses.dtype) == (np.float64, np.uint8)


def test_columns_of_a_data_frame():
    pd = pytest.importorskip("pandas")
    np = pytest.importorskip("numpy")
    formula = tallix.compile("A*2+B")
    frame = pd.DataFrame({"A": [1.0, 2.0, 3.0], "B": pd.array([1, None, 3], dtype="Int64"),
                          "C": ["x", "y", "z"]})
    out = formula.columns(frame)
    assert (list(out.values), list(out.statuses)) == ([3, 0, 9], [0, 3, 0])  # pandas.NA: refused
    assert out.result(1) == formula(A=2)
    out = formula.columns(A=frame["A"], B=pd.Series([0.5, 0.5, 0.5]))
    assert list(out.values) == [2.5, 4.5, 6.5]
    assert np.array_equal(formula.columns(frame[::-1]).values, [9, 0, 3])
def complex_columns():
    """Complex numbers in a column, each refused at its row: the imaginary
    part cannot be dropped quietly (NumPy would only warn)."""
    yield pytest.param([2, 1 + 5j], 1, "complex", id="complex")
    yield pytest.param([2, complex(1, 0)], 1, "complex", id="complex with no imaginary part")
    try:
        import numpy as np
    except ImportError:
        return
    # An array of complex numbers holds only complex numbers, 2+0j first.
    yield pytest.param(np.array([2, 1 + 5j]), 0, "complex128", id="numpy complex128")
    yield pytest.param(np.array([2, 1 + 5j], dtype=np.complex64), 0, "complex64",
                       id="numpy complex64")
    yield pytest.param([2.0, np.complex64(1 + 5j)], 1, "complex64", id="numpy complex64 scalar")


@pytest.mark.parametrize("column,row,type_name", complex_columns())
def test_a_complex_column_is_refused_with_its_name(column, row, type_name):
    formula = tallix.compile("A*2+B")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(TypeError) as info:
            formula.columns(A=column, B=[0, 0])
        assert str(info.value) == (
            f"column 'A' row {row} must be a real number or the 6 bytes of a Real, not {type_name}")
        with pytest.raises(TypeError, match=f"^the value of 'A' must be .*, not {type_name}$"):
            formula(A=column[1], B=0)
        with pytest.raises(TypeError, match=f"^the value of 'A' must be .*, not {type_name}$"):
            tallix.evaluate("A*2", {"A": column[1]})


def test_the_module_needs_no_numpy():
    # numpy set to None in sys.modules makes every import of it fail.
    script = (
        "import sys; sys.modules['numpy'] = None\n"
        "import tallix\n"
        "f = tallix.compile('A*2')\n"
        "out = f.columns(A=[1, 2.5, None])\n"
        "print(out.values, out.statuses, out.result(1).text, f(A=3).text)\n"
    )
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         check=True)
    assert out.stdout == "array('d', [2.0, 5.0, 0.0]) array('B', [0, 0, 3]) 5 6\n"


def test_eight_python_threads_on_one_formula_give_what_one_gives():
    formula = tallix.compile("(A*1.25-B/7)^2+A%3")
    a = [float(i) for i in range(-1500, 1500)]
    b = [i / 8 for i in range(3000)]
    expected = list(formula.columns(A=a, B=b).values)
    start = threading.Barrier(8)
    seen = [None] * 8

    def work(k):
        start.wait()
        rows = []
        for _ in range(3):
            rows.append(list(formula.columns(A=a, B=b, threads=k % 3).values))
            rows.append([formula(A=a[i], B=b[i]).value for i in range(k, 3000, 97)])
        seen[k] = rows

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k, rows in enumerate(seen):
        for n, got in enumerate(rows):
            want = expected if n % 2 == 0 else expected[k::97]
            assert got == want, (k, n)


def test_columns_release_the_gil_while_they_calculate():
    np = pytest.importorskip("numpy")
    formula = tallix.compile("+".join(["A*2"] * 200))
    column = np.full(20_000, 1.5)
    done = threading.Event()
    turns = []

    def count():
        while not done.is_set():
            turns.append(None)
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    while True:  # a call long enough for the other thread to run many times
        start = time.monotonic()
        formula.columns(A=column)
        if time.monotonic() - start >= 0.2:
            break
        column = np.concatenate([column, column])
    counter.start()
    time.sleep(0.01)
    before = len(turns)
    assert formula.columns(A=column).values[-1] == 600
    during = len(turns) - before
    done.set()
    counter.join()
    assert during >= 10, during


def test_ctrl_c_stops_the_rows_and_raises():
    # Enough rows for half a second at least, each long enough to take
    # message-hook turns, however fast the machine calculates them.
    formula = tallix.compile("+".join(["A*2"] * 200))
    column = [1.5] * 20_000
    while True:
        start = time.monotonic()
        assert formula.columns(A=column).values[-1] == 600
        whole = time.monotonic() - start
        if whole >= 0.5:
            break
        column *= 2
    timer = threading.Timer(0.05, _thread.interrupt_main)
    timer.start()
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        formula.columns(A=column)
    stopped = time.monotonic() - start
    timer.join()
    assert stopped < whole / 2, (stopped, whole)
    assert formula(A=1).value == 400


@pytest.mark.parametrize("text,names,values,value", [
    ("\u00e9+1", ("\u00e9",), {"\u00e9": 5}, 6.0),
    ("A\u00e9*2", ("A\u00e9",), {"A\u00e9": 3}, 6.0),
    ("2*1E", ("1E",), {"1E": 5}, 10.0),
])
def test_the_names_of_a_rewritten_text_are_its_operands(text, names, values, value):
    formula = tallix.compile(text)
    assert (formula.compiled, formula.names, formula.names_complete) == (False, names, True)
    columns = {name: [v] for name, v in values.items()}
    assert formula(**values).value == formula.columns(**columns).values[0] == value
    assert tallix.evaluate(text, values).value == value


def test_names_complete_is_false_where_the_rewriting_makes_a_name():
    formula = tallix.compile("A(2)")  # asks for "A2"
    assert (formula.names, formula.names_complete) == (("A",), False)
    assert formula(A=3).errors == ((3, "Unrecognized Variable A2"),)
    assert formula({"A2": 3}).value == 3.0
