"""Results as values, and the bound on the work."""

import pytest

import tallix
from tallix import EvaluateResult


@pytest.mark.parametrize("text", ["2*(3+4)^2", "A*B", b"\xff+1", "1/0", "1 + 2"])
def test_a_result_reads_back_from_its_repr(text):
    result = tallix.evaluate(text, {"A": 100}, steps=True)
    assert eval(repr(result)) == result


def test_results_compare_and_hash_by_their_fields():
    one, again, other = tallix.evaluate("1"), tallix.evaluate("1"), tallix.evaluate("2")
    assert one == again and hash(one) == hash(again)
    assert one != other
    assert len({one, again, other}) == 2
    # Every field counts: the steps, the type of the texts.
    assert tallix.evaluate("1+1") != tallix.evaluate("1+1", steps=True)
    assert tallix.evaluate(b"1") != one
    assert one != (one.value, one.text)


def test_a_result_is_frozen():
    result = tallix.evaluate("A", {})
    with pytest.raises(AttributeError):
        result.value = 1.0
    with pytest.raises(AttributeError):
        result.errors.append((1, "x"))
    assert result.errors == ((3, "Unrecognized Variable A"),)


def test_a_result_made_by_hand():
    made = EvaluateResult(value=98, text="98", real=bytes.fromhex("870000000044"),
                          errors=[], failed=False, expression_after="2*(3+4)^2")
    assert made == tallix.evaluate("2*(3+4)^2")
    assert (made.value, made.errors, made.steps) == (98.0, (), ())


@pytest.mark.parametrize("max_work,value,errors", [
    (0, 6, ()),
    (2**64 - 1, 6, ()),
    (1, 0, ((7, "Work limit exceeded"),)),
])
def test_max_work_bounds_evaluate_and_tallix(max_work, value, errors):
    result = tallix.evaluate("1+2+3", max_work=max_work)
    assert (result.value, result.errors, result.failed) == (value, errors, bool(errors))
    calc = tallix.Tallix()
    reports = []
    calc.on_error = lambda number, text: reports.append((number, text))
    calc.max_work = max_work
    calc.expression = "1+2+3"
    calc.calculate()
    assert (calc.max_work, calc.value, tuple(reports)) == (max_work, value, errors)


def test_tallix_has_no_bound_at_first():
    assert tallix.Tallix().max_work == 0


@pytest.mark.parametrize("max_work,error,message", [
    (-1, ValueError, "max_work: '-1' is not a whole number of work units"),
    (2**64, ValueError, f"max_work: '{2**64}' is not a whole number of work units"),
    ("5", TypeError, "max_work must be int, not str"),
    (1.5, TypeError, "max_work must be int, not float"),
])
def test_max_work_refuses_what_is_no_count(max_work, error, message):
    with pytest.raises(error, match=f"^{message}$"):
        tallix.evaluate("1", max_work=max_work)
    with pytest.raises(error, match=f"^{message}$"):
        tallix.Tallix().max_work = max_work


@pytest.mark.parametrize("text,as_float,as_int", [
    ("2*(3+4)^2", 98.0, 98),
    ("7/2", 3.5, 3),
    ("-7/2", -3.5, -3),
    ("1/3", 0.3333333333334849, 0),
    ("1E30", 9.999999999995347e29, int(9.999999999995347e29)),
    ("0-0", 0.0, 0),
])
def test_float_and_int_of_a_result(text, as_float, as_int):
    result = tallix.evaluate(text)
    assert float(result) == as_float == result.value
    # int() as of a float: the fractional part dropped.
    assert int(result) == as_int == int(result.value)


@pytest.mark.parametrize("text,message", [
    ("A*2", "the calculation failed (error 3 'Unrecognized Variable A'): the result has no value"),
    ("1/0", "the calculation failed (error 1 'Divide by Zero'): the result has no value"),
    (b"(1", "the calculation failed (error 2 b'Unbalanced parentheses'): the result has no value"),
])
def test_a_failed_result_has_no_float(text, message):
    """Its value is 0.0, which float() would pass on as if it were the answer."""
    result = tallix.evaluate(text)
    assert result.failed and result.value == 0.0
    for convert in (float, int):
        with pytest.raises(ValueError) as info:
            convert(result)
        assert str(info.value) == message


def test_the_result_of_an_exception_has_no_float():
    with pytest.raises(tallix.EOverflow) as info:
        tallix.evaluate("1E38*10")
    with pytest.raises(ValueError, match="^the calculation failed: the result has no value$"):
        float(info.value.result)
