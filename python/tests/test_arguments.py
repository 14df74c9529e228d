"""Arguments as Python takes them: each wrong one named with what it accepts,
values as keywords, and signatures that help() and inspect read."""

import doctest
import inspect
import os
import pathlib
import pydoc
import subprocess
import sys

import pytest

import tallix

ROOT = pathlib.Path(__file__).resolve().parents[2]
F = tallix.compile("A*2+B")


def calc(expression="", on_get_variable=None):
    calculator = tallix.Tallix()
    calculator.expression = expression
    calculator.on_get_variable = on_get_variable
    return calculator


# One row per argument of each public function, constructor and method: the
# call, and the TypeError's whole message.
TYPE_ERRORS = [
    ("evaluate text", lambda: tallix.evaluate(5), "text must be str or bytes, not int"),
    ("evaluate variables", lambda: tallix.evaluate("A", 5),
     "variables must be a mapping, a callable or None, not int"),
    ("evaluate precision", lambda: tallix.evaluate("1", precision="12"),
     "precision must be int, not str"),
    ("evaluate precision float", lambda: tallix.evaluate("1", precision=12.0),
     "precision must be int, not float"),
    ("evaluate precision bool", lambda: tallix.evaluate("1", precision=True),
     "precision must be int, not bool"),
    ("evaluate decimal", lambda: tallix.evaluate("1", decimal=1),
     "decimal must be str or bytes, not int"),
    ("evaluate thousands", lambda: tallix.evaluate("1", thousands=None),
     "thousands must be str or bytes, not NoneType"),
    ("evaluate max_work", lambda: tallix.evaluate("1", max_work=1.5),
     "max_work must be int, not float"),
    # True is an int to Python, but no count of work units.
    ("evaluate max_work bool", lambda: tallix.evaluate("1", max_work=True),
     "max_work must be int, not bool"),
    ("evaluate steps", lambda: tallix.evaluate("1", steps="yes"), "steps must be bool, not str"),
    ("evaluate value", lambda: tallix.evaluate("A", {"A": "1"}),
     "the value of 'A' must be a real number or the 6 bytes of a Real, not str"),
    ("evaluate keyword value", lambda: tallix.evaluate("A", A=[1]),
     "the value of 'A' must be a real number or the 6 bytes of a Real, not list"),
    ("evaluate callable value", lambda: tallix.evaluate("A", lambda name: "1"),
     "the value of 'A' must be a real number or the 6 bytes of a Real, not str"),
    ("evaluate complex value", lambda: tallix.evaluate("A", {"A": 1j}),
     "the value of 'A' must be a real number or the 6 bytes of a Real, not complex"),
    ("evaluate positional", lambda: tallix.evaluate("1", None, 12),
     "evaluate() takes from 1 to 2 positional arguments but 3 were given"),
    ("evaluate missing", lambda: tallix.evaluate(),
     "evaluate() missing 1 required positional argument: 'text'"),
    ("compile text", lambda: tallix.compile(b"1".decode, precision=5),
     "text must be str or bytes, not builtin_function_or_method"),
    ("compile precision", lambda: tallix.compile("A", precision=None),
     "precision must be int, not NoneType"),
    ("compile max_work", lambda: tallix.compile("A", max_work=False),
     "max_work must be int, not bool"),
    ("compile unknown", lambda: tallix.compile("A", precison=5),
     "compile() got an unexpected keyword argument 'precison'"),
    ("Formula missing", lambda: tallix.Formula(), "Formula() missing required argument 'text' (pos 1)"),
    ("Formula positional", lambda: tallix.Formula("A", 5),
     "Formula() takes at most 1 positional argument (2 given)"),
    ("Formula unknown", lambda: tallix.Formula("A", steps=True),
     "Formula() got an unexpected keyword argument 'steps'"),
    ("Formula twice", lambda: tallix.Formula("A", text="B"),
     "Formula() got multiple values for argument 'text'"),
    ("Formula decimal", lambda: tallix.Formula("A", decimal=0),
     "decimal must be str or bytes, not int"),
    ("call values", lambda: F(5), "values must be a mapping or a callable, not int"),
    ("call positional", lambda: F({}, {}),
     "Formula.__call__() takes at most 1 positional argument (2 given)"),
    ("call value", lambda: F(A="1"),
     "the value of 'A' must be a real number or the 6 bytes of a Real, not str"),
    ("call unknown", lambda: F(C=1),
     "formula got an unexpected keyword argument 'C' (its names: 'A', 'B')"),
    ("columns mapping", lambda: F.columns([1]), "columns must be a mapping, not list"),
    ("columns positional", lambda: F.columns({}, {}),
     "Formula.columns() takes at most 1 positional argument (2 given)"),
    ("columns column", lambda: F.columns(A="12"),
     "column 'A' must be an iterable of numbers, not str"),
    ("columns item", lambda: F.columns(A=[1, "2"]),
     "column 'A' row 1 must be a real number or the 6 bytes of a Real, not str"),
    ("Tallix arguments", lambda: tallix.Tallix(1), "Tallix() takes no arguments (1 given)"),
    ("Tallix keyword", lambda: tallix.Tallix(expression="1"),
     "Tallix() got an unexpected keyword argument 'expression'"),
    ("on_get_variable value", lambda: calc(b"\xff*2", lambda name: "2").calculate(),
     "the value of b'\\xff' must be a real number or the 6 bytes of a Real, not str"),
    ("calculate arguments", lambda: calc().calculate("1"),
     "Tallix.calculate() takes no arguments (1 given)"),
    ("expression", lambda: setattr(calc(), "expression", 1.5),
     "expression must be str or bytes, not float"),
    ("interval", lambda: setattr(calc(), "interval", "50"), "interval must be int, not str"),
    ("max_work property", lambda: setattr(calc(), "max_work", True),
     "max_work must be int, not bool"),
    ("thousands property", lambda: setattr(calc(), "thousands", 1),
     "thousands must be str or bytes, not int"),
    ("on_get_variable", lambda: setattr(calc(), "on_get_variable", 1),
     "on_get_variable must be callable or None, not int"),
    ("on_error", lambda: setattr(calc(), "on_error", "print"),
     "on_error must be callable or None, not str"),
    ("on_step", lambda: setattr(calc(), "on_step", 1.0), "on_step must be callable or None, not float"),
    ("format_number value", lambda: tallix.format_number("1", 12),
     "value must be a real number or the 6 bytes of a Real, not str"),
    ("format_number precision", lambda: tallix.format_number(1.0, 1.5),
     "precision must be int, not float"),
    ("format_number decimal", lambda: tallix.format_number(1.0, 12, None),
     "decimal must be str or bytes, not NoneType"),
    ("parse_number text", lambda: tallix.parse_number(1), "text must be str or bytes, not int"),
    ("EvaluateResult value", lambda: tallix.EvaluateResult("1", "1", bytes(6), (), False, "1"),
     "value must be float, not str"),
    ("EvaluateResult text", lambda: tallix.EvaluateResult(1.0, b"1", bytes(6), (), False, "1"),
     "text must be str, not bytes"),
    ("EvaluateResult real", lambda: tallix.EvaluateResult(1.0, "1", bytes(5), (), False, "1"),
     "real must be the 6 bytes of a Real, not bytes"),
    ("EvaluateResult errors", lambda: tallix.EvaluateResult(1.0, "1", bytes(6), 3, False, "1"),
     "errors must be an iterable of (number, text) pairs, not int"),
    ("EvaluateResult error", lambda: tallix.EvaluateResult(1.0, "1", bytes(6), [3], False, "1"),
     "each of errors must be a (number, text) tuple, not int"),
    ("EvaluateResult failed", lambda: tallix.EvaluateResult(1.0, "1", bytes(6), (), "no", "1"),
     "failed must be bool, not str"),
    ("EvaluateResult expression_after",
     lambda: tallix.EvaluateResult(1.0, "1", bytes(6), (), False, 1),
     "expression_after must be str or bytes, not int"),
    ("EvaluateResult missing", lambda: tallix.EvaluateResult(1.0),
     "EvaluateResult() missing required argument 'text' (pos 2)"),
]


@pytest.mark.parametrize("call,message", [pytest.param(c, m, id=i) for i, c, m in TYPE_ERRORS])
def test_a_wrong_argument_is_named_with_what_it_accepts(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("call,message", [
    (lambda: tallix.evaluate("1", precision=10**30),
     "precision: '1000000000000000000000000000000' is not a whole number from 2 to 18"),
    (lambda: tallix.evaluate("1", max_work=-1), "max_work: '-1' is not a whole number of work units"),
    (lambda: tallix.evaluate("A", {"A": b"\x81"}),
     "the value of 'A' must be a real number or the 6 bytes of a Real, not 1 bytes"),
    (lambda: setattr(calc(), "interval", 2**31), "interval must fit in 32 bits"),
])
def test_a_whole_number_out_of_range_is_a_value_error(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("kwargs,text", [
    ({"steps": 1}, "2"),
    ({"precision": 4, "steps": False}, "2"),
])
def test_the_forms_that_pybind11_took_still_work(kwargs, text):
    assert tallix.evaluate("1+1", **kwargs).text == text
    assert tallix.evaluate(text="1+1", variables=None).text == "2"


def test_numpy_numbers_are_taken_as_python_numbers():
    np = pytest.importorskip("numpy")
    assert tallix.evaluate("1/3", precision=np.int64(4)).text == "0.3333"
    assert tallix.evaluate("1", max_work=np.uint8(9), steps=np.bool_(True)).text == "1"
    assert tallix.evaluate("A", {"A": np.float32(1.5)}).value == 1.5
    assert tallix.format_number(1 / 3, np.int32(3)) == "0.333"


class TestValuesAsKeywords:
    """evaluate takes the values as keywords, as a Formula does, with the same
    results and the same refusals."""

    @pytest.mark.parametrize("text,values", [
        ("A*2", {"A": 3}),
        ("A*B+C", {"A": 1.5, "B": -2, "C": bytes.fromhex("870000000044")}),
        ("A*B", {"A": 100}),
        ("A*B", {"A": 100, "B": None}),
        ("rate*2", {"rate": 0.25}),
    ])
    def test_keywords_give_what_a_mapping_and_a_formula_give(self, text, values):
        by_keyword = tallix.evaluate(text, **values)
        assert by_keyword == tallix.evaluate(text, values)
        assert by_keyword == tallix.compile(text)(**values)

    def test_a_bytes_text_takes_keywords_too(self):
        assert tallix.evaluate(b"A*2", A=3).expression_after == b"A*2"

    def test_a_keyword_that_is_no_name_is_refused_as_a_formula_refuses_it(self):
        with pytest.raises(TypeError) as info:
            tallix.evaluate("A*2", a=3)
        assert str(info.value) == (
            "evaluate() got an unexpected keyword argument 'a' (the names of the text: 'A')")
        with pytest.raises(TypeError, match="the names of the text: none"):
            tallix.evaluate("1/3", precison=18)

    def test_option_names_are_options_and_such_names_go_in_the_mapping(self):
        values = {"steps": 2, "text": 3, "precision": 4, "variables": 5}
        result = tallix.evaluate("steps*text+precision+variables", values, steps=True)
        assert result.value == 15
        assert result.steps[-1] == "15"

    def test_not_both_a_mapping_and_keywords(self):
        with pytest.raises(TypeError, match="not both"):
            tallix.evaluate("A", {"A": 1}, A=2)
        with pytest.raises(TypeError, match="not both"):
            F({"A": 1}, A=2)


@pytest.mark.parametrize("function,signature", [
    (tallix.evaluate, "(text, variables=None, *, precision=12, decimal='.', thousands=',', "
                      "comma_decimal=False, max_work=0, steps=False, **values)"),
    (tallix.compile, "(text, *, precision=12, decimal='.', thousands=',', comma_decimal=False, "
                     "max_work=0)"),
    (tallix.Formula, "(text, *, precision=12, decimal='.', thousands=',', comma_decimal=False, "
                     "max_work=0)"),
    (tallix.format_number, "(value, precision, decimal='.')"),
    (tallix.parse_number, "(text)"),
    (tallix.Tallix, "()"),
    (tallix.Tallix.calculate, "(self)"),
    (tallix.Formula.__call__, "(values=None, /, **names)"),
    (tallix.Formula.columns, "(columns=None, /, *, threads=1, **names)"),
    (tallix.ColumnsResult.result, "(row, /)"),
    (tallix.EvaluateResult,
     "(value, text, real, errors, failed, expression_after, steps=())"),
])
def test_signatures_read_as_python_writes_them(function, signature):
    assert str(inspect.signature(function)) == signature


@pytest.mark.parametrize("function", [
    tallix.evaluate, tallix.compile, tallix.format_number, tallix.parse_number])
def test_help_shows_a_function_of_the_package(function):
    text = pydoc.render_doc(function, renderer=pydoc.plaintext)
    assert f"{function.__name__}{inspect.signature(function)}" in text
    assert "PyCapsule" not in text
    assert function.__module__ == "tallix"
    assert ">>> " in function.__doc__


def test_the_examples_of_the_docstrings():
    failures, tried = doctest.testmod(tallix, extraglobs={"tallix": tallix})
    assert tried > 0 and failures == 0


def test_importing_the_source_folder_says_what_to_do():
    """From inside python/, `import tallix` finds the sources, which hold no
    compiled module."""
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([sys.executable, "-c", "import tallix"], cwd=ROOT / "python", env=env,
                         capture_output=True, text=True)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: tallix: the compiled module _tallix is not in ")
    assert "pip install --no-build-isolation ." in last
    assert "PYTHONPATH" in last
