"""Callbacks that refuse, raise, re-enter, or run on several Python threads."""

import sys
import threading

import pytest

import tallix


class Boom(Exception):
    pass


def raise_boom(*args):
    raise Boom(args)


@pytest.mark.parametrize(
    "variables",
    [
        pytest.param({"A": 100, "B": None}, id="dict-with-None"),
        pytest.param(lambda name: 100 if name == "A" else None, id="callable"),
        pytest.param(type("M", (), {"__getitem__": lambda s, k: {"A": 100}[k]})(), id="mapping"),
    ],
)
def test_refused_name_is_error_3(variables):
    result = tallix.evaluate("A*B", variables)
    assert (result.value, result.errors, result.failed) == (
        0.0, ((3, "Unrecognized Variable B"),), True)
    assert tallix.evaluate("A*2", variables).value == 200


def test_evaluate_without_variables_refuses_every_name():
    assert tallix.evaluate("x").errors == ((3, "Unrecognized Variable x"),)


def test_tallix_without_handler_leaves_the_event_unassigned():
    calc = tallix.Tallix()
    calc.expression = "x"
    reports = []
    calc.on_error = lambda n, t: reports.append((n, t))
    calc.calculate()
    assert reports == [(4, "Invalid expression")]


@pytest.mark.parametrize("value,expected", [
    (7, "7"), (2.5, "2.5"), (True, "1"), (bytes.fromhex("870000000048"), "100"),
])
def test_variable_values_of_every_kind(value, expected):
    assert tallix.evaluate("X", {"X": value}).text == expected


@pytest.mark.parametrize("value,error", [
    ("7", TypeError), (object(), TypeError), (b"12345", ValueError),
    (float("inf"), tallix.EOverflow), (1e39, tallix.EOverflow),
])
@pytest.mark.parametrize("kind", ["callable", "dict"])
def test_bad_variable_values_raise(value, error, kind):
    variables = (lambda name: value) if kind == "callable" else {"X": value}
    with pytest.raises(error):
        tallix.evaluate("X+1", variables)


SMALLEST_REAL = float.fromhex("0x1p-128")
LARGEST_TO_ZERO = float.fromhex("0x1.fffffffffffffp-129")


def calculate_a(text, value, way):
    """The result of text with A = value, given as `way` gives it."""
    if way == "dict":
        return tallix.evaluate(text, {"A": value})
    if way == "callable":
        return tallix.evaluate(text, lambda name: value)
    if way == "formula":
        return tallix.compile(text)(A=value)
    return tallix.compile(text).columns(A=[value]).result(0)


WAYS = ["dict", "callable", "formula", "columns"]


@pytest.mark.parametrize("value,expected", [
    (LARGEST_TO_ZERO, 0.0),
    (-LARGEST_TO_ZERO, 0.0),
    (2.5e-39, 0.0),  # nearer 2^-128 than 0, still 0: nothing below 2^-128 rounds up
    (5e-324, 0.0),
    (SMALLEST_REAL, 2 * SMALLEST_REAL),
])
@pytest.mark.parametrize("way", WAYS)
def test_a_value_below_the_real_range_is_zero(value, expected, way):
    result = calculate_a("A*2", value, way)
    assert not result.failed
    assert result.value == expected


@pytest.mark.parametrize("way", WAYS)
def test_a_nan_value_is_not_a_number(way):
    if way == "columns":  # the row's status, with nothing raised
        out = tallix.compile("A+1").columns(A=[float("nan"), 1])
        assert (list(out.statuses), list(out.values)) == ([tallix.Status.EOVERFLOW, 0], [0, 2])
        return
    with pytest.raises(tallix.EOverflow, match="^Not a number$"):
        calculate_a("A+1", float("nan"), way)


@pytest.mark.parametrize("kind", ["callable", "dict"])
def test_a_value_beyond_real_stops_only_the_calculation_that_uses_it(kind):
    # As a number beyond the range in the text: EOverflow with the outcome.
    table = {"A": 1, "BIG": 1e39}
    variables = table.get if kind == "callable" else table
    assert tallix.evaluate("A+1", variables).value == 2
    with pytest.raises(tallix.EOverflow) as info:
        tallix.evaluate("A+BIG", variables)
    assert info.value.result.failed


@pytest.mark.parametrize("event", ["on_get_variable", "on_error", "on_step"])
def test_exception_in_a_callback_leaves_calculate(event):
    calc = tallix.Tallix()
    calc.on_get_variable = lambda name: 100 if name == "A" else None
    calc.expression = "A*B" if event == "on_error" else "A*2+1"
    setattr(calc, event, raise_boom)
    with pytest.raises(Boom):
        calc.calculate()
    # The component is consistent and the next calculation is whole.
    assert calc.value == 0
    setattr(calc, event, None)
    calc.on_get_variable = lambda name: 100 if name == "A" else None
    calc.expression = "A*2+1"
    calc.calculate()
    assert (calc.value, calc.error_flag) == (201, False)


def test_exception_in_evaluate_callback_is_that_exception():
    with pytest.raises(Boom) as info:
        tallix.evaluate("1+A", raise_boom)
    assert info.value.args == (("A",),)


def test_keyerror_from_a_callable_is_not_a_refusal():
    # Only a mapping's KeyError refuses; a callable's propagates.
    with pytest.raises(KeyError):
        tallix.evaluate("A", lambda name: {}[name])


def test_exception_in_a_callback_does_not_leak_the_objects():
    calc = tallix.Tallix()
    calc.expression = "A"
    payload = object()
    calc.on_get_variable = lambda name: raise_boom(payload)
    before = sys.getrefcount(payload)
    for _ in range(100):
        with pytest.raises(Boom):
            calc.calculate()
    assert sys.getrefcount(payload) <= before + 1


def test_nested_calculate_from_a_callback_is_refused():
    calc = tallix.Tallix()
    calc.expression = "A"

    def again(name):
        calc.calculate()

    calc.on_get_variable = again
    with pytest.raises(RuntimeError, match="own callbacks"):
        calc.calculate()
    calc.on_get_variable = lambda name: 5
    calc.calculate()
    assert calc.value == 5


def test_callbacks_may_read_their_component_and_calculate_others():
    calc = tallix.Tallix()
    seen = []

    def get(name):
        seen.append((calc.error_flag, calc.expression))
        return tallix.evaluate("B*2", {"B": 21}).value

    calc.on_get_variable = get
    calc.expression = "A + 1"
    calc.calculate()
    assert calc.value == 43
    assert seen == [(False, "A+1")]


def test_handlers_changed_during_a_calculation_count_from_the_next():
    calc = tallix.Tallix()
    asked = []

    def first(name):
        asked.append(name)
        calc.on_get_variable = lambda name: 1000
        return 1

    calc.on_get_variable = first
    calc.expression = "A+B"
    calc.calculate()
    assert (calc.value, asked) == (2, ["A", "B"])
    calc.calculate()
    assert calc.value == 2000


def test_steps_are_seen_in_order():
    steps = []
    calc = tallix.Tallix()
    calc.on_step = steps.append
    calc.expression = "2*(3+4)^2"
    calc.calculate()
    assert steps == ["2*7^2", "2*49", "98"]
    assert tallix.evaluate("2*(3+4)^2", steps=True).steps == tuple(steps)
    assert tallix.evaluate("2*(3+4)^2").steps == ()


def test_handlers_must_be_callable():
    calc = tallix.Tallix()
    with pytest.raises(TypeError):
        calc.on_error = 5
    with pytest.raises(TypeError):
        tallix.evaluate("A", 5)


def run_threads(count, work):
    errors = []

    def run(i):
        try:
            work(i)
        except BaseException as e:  # noqa: B902 - reported below
            errors.append(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []


def test_instances_calculate_on_several_threads_with_callbacks():
    # Each thread its own instance; callbacks take the GIL from inside C++
    # while the other threads calculate. Refusals on one thread must not leak
    # into another (VariableAccepted belongs to its thread).
    def work(i):
        calc = tallix.Tallix()
        reports = []
        calc.on_error = lambda n, t: reports.append(n)
        calc.on_get_variable = lambda name: i if name == "A" else None
        for k in range(300):
            calc.expression = "A*1000+%d" % k
            calc.calculate()
            assert calc.value == i * 1000 + k
            calc.expression = "A+B"
            calc.calculate()
            assert calc.value == 0
        assert reports == [3] * 300

    run_threads(8, work)


def test_evaluate_on_several_threads():
    def work(i):
        for k in range(300):
            lookup = (lambda name: i) if k % 2 else {"A": i}
            result = tallix.evaluate("A*(%d+1)" % k, lookup, precision=15)
            assert result.value == i * (k + 1), result

    run_threads(8, work)


# Every property of Tallix, so that one added later is covered too.
PROPERTIES = sorted(n for n, v in vars(tallix.Tallix).items() if isinstance(v, property))


def test_one_instance_answers_only_its_calculating_thread():
    calc = tallix.Tallix()
    inside = threading.Event()
    release = threading.Event()
    outcome = {}

    def get(name):
        inside.set()
        release.wait(10)
        return 1

    calc.on_get_variable = get
    calc.expression = "A"
    saved = {name: getattr(calc, name) for name in PROPERTIES}
    actions = [("calculate", calc.calculate)]
    for name in PROPERTIES:
        actions.append((f"get {name}", lambda name=name: getattr(calc, name)))
        if getattr(tallix.Tallix, name).fset is not None:
            actions.append((f"set {name}", lambda name=name: setattr(calc, name, saved[name])))

    def other():
        inside.wait(10)
        for what, action in actions:
            try:
                action()
                outcome[what] = "ran"
            except RuntimeError as e:
                outcome[what] = str(e)
        release.set()

    thread = threading.Thread(target=other)
    thread.start()
    calc.calculate()
    thread.join()
    assert outcome == dict.fromkeys(outcome, "this Tallix is calculating on another thread")
    assert {"get thousands", "set thousands", "set on_step", "get max_work"} <= outcome.keys()
    assert calc.value == 1
    # The instance answers again once it is idle.
    assert getattr(calc, "thousands") == ","


def test_separators_belong_to_their_call_on_several_threads():
    # Threads with different thousands separators at once: each call removes
    # only its own ('.' makes '1.000' a thousand, ',' leaves it one).
    def work(i):
        thousands, value = (".", 1000) if i % 2 else (",", 1)
        calc = tallix.Tallix()
        calc.thousands = thousands
        for _ in range(300):
            assert tallix.evaluate("1.000*1", thousands=thousands).value == value
            calc.expression = "1.000"
            calc.calculate()
            assert calc.value == value

    run_threads(8, work)
