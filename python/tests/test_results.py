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
