"""Texts: bytes that are not UTF-8, str round trips, separators, long texts,
bad arguments, and the number functions."""

import pytest

import tallix


def test_bytes_that_are_not_utf8_stay_bytes():
    names = []
    result = tallix.evaluate(b"\xff\xfe*2", lambda name: names.append(name) or 3)
    assert result.value == 6
    assert names == [b"\xff\xfe"]
    assert result.expression_after == b"\xff\xfe*2"
    refused = tallix.evaluate(b"1+\x80")
    assert refused.errors == ((3, b"Unrecognized Variable \x80"),)
    assert tallix.evaluate(b"\xc3(", {}).errors == ((2, b"Unbalanced parentheses"),)


def test_bytes_mapping_keys_and_str_keys_both_match():
    assert tallix.evaluate(b"\xff+A", {b"\xff": 1, "A": 2}).value == 3
    assert tallix.evaluate("\u00e9*2", {"\u00e9": 4}).value == 8


def test_str_with_lone_surrogates_round_trips_as_bytes_would():
    text = b"\xff*2".decode("utf-8", "surrogateescape")
    names = []
    result = tallix.evaluate(text, lambda name: names.append(name) or 5)
    assert (result.value, names, result.expression_after) == (10, ["\udcff"], text)


def test_tallix_texts_follow_the_type_of_the_expression():
    calc = tallix.Tallix()
    calc.expression = b"\xfe"
    calc.calculate()
    assert (calc.error_number, calc.error_text) == (4, b"Invalid expression")
    calc.on_get_variable = lambda name: None
    calc.calculate()
    assert (calc.error_number, calc.error_text) == (3, b"Unrecognized Variable \xfe")
    calc.expression = "x y"
    calc.calculate()
    assert (calc.expression, calc.error_text) == ("xy", "Unrecognized Variable xy")


def test_a_one_megabyte_text():
    text = "+".join(["1"] * 500_000)
    assert len(text) > 999_000
    result = tallix.evaluate(text)
    assert (result.value, result.errors) == (500_000, ())
    bad = tallix.evaluate(b"\xff" * 1_000_000 + b"+1")
    assert bad.errors == ((3, b"Unrecognized Variable " + b"\xff" * 1_000_000),)


def test_nul_bytes_are_part_of_a_name():
    assert tallix.evaluate("A\0B", {"A\0B": 2}).value == 2


@pytest.mark.parametrize("kwargs,text", [
    ({}, "0.333333333333"),
    ({"precision": 4}, "0.3333"),
    ({"precision": 4, "decimal": ","}, "0,3333"),
    ({"precision": 2}, "0.33"),
    ({"precision": 18}, "0.333333333333484916"),
])
def test_precision_and_decimal_of_the_text(kwargs, text):
    assert tallix.evaluate("1/3", **kwargs).text == text


@pytest.mark.parametrize("precision", [-1, 0, 1, 19, 20, 99])
def test_precision_outside_2_to_18_is_refused_as_the_command_line_does(precision):
    # The message of `tallix --precision`, after the option's name.
    message = f"precision: '{precision}' is not a whole number from 2 to 18"
    with pytest.raises(ValueError, match=f"^{message}$"):
        tallix.evaluate("1/3", precision=precision)


@pytest.mark.parametrize("text,thousands,value,after", [
    ("1,000", ",", 1000, "1000"),
    ("1,5", ",", 15, "15"),
    ("1.000", ".", 1000, "1000"),
    ("2 500'1", "'", 25001, "25001"),
    ("1,000", "", 0, "1,000"),
])
def test_thousands_separator(text, thousands, value, after):
    result = tallix.evaluate(text, thousands=thousands)
    assert (result.value, result.expression_after) == (value, after)


def test_thousands_separator_of_the_component():
    calc = tallix.Tallix()
    assert calc.thousands == ","
    calc.thousands = "."
    calc.expression = "1.000,5"
    calc.calculate()
    assert calc.expression == "1000,5"
    calc.thousands = ""
    assert calc.thousands == ""


# What `tallix --thousands` and `--decimal` refuse, refused with their message.
@pytest.mark.parametrize("option,value,message", [
    ("thousands", "1", "thousands '1' cannot be a separator: it is a digit"),
    ("thousands", "(", "thousands '(' cannot be a separator: it is a parenthesis"),
    ("thousands", "^", "thousands '^' cannot be a separator: it is an operator"),
    ("thousands", "e", "thousands 'e' cannot be a separator: it is part of a number's exponent"),
    ("thousands", " ", "thousands ' ' cannot be a separator: it is a blank"),
    ("thousands", "\u00e9", "thousands '\u00e9' cannot be a separator: it is not an ASCII character"),
    ("thousands", b"\xc3", "thousands b'\\xc3' cannot be a separator: it is not an ASCII character"),
    ("thousands", "ab", "thousands expects one character, not 'ab'"),
    ("decimal", "\n", "decimal '\\n' cannot be a separator: it is a control character"),
    ("decimal", "", "decimal expects one character, not ''"),
])
def test_separators_the_command_line_refuses(option, value, message):
    with pytest.raises(ValueError) as info:
        tallix.evaluate("1", **{option: value})
    assert str(info.value) == message
    if option == "thousands":
        with pytest.raises(ValueError) as info:
            tallix.Tallix().thousands = value
        assert str(info.value) == message


@pytest.mark.parametrize("call,error", [
    (lambda: tallix.evaluate(5), TypeError),
    (lambda: tallix.evaluate(None), TypeError),
    (lambda: tallix.evaluate("1", decimal=""), ValueError),
    (lambda: tallix.evaluate("1", decimal="ab"), ValueError),
    (lambda: tallix.evaluate("1", thousands="\u20ac"), ValueError),
    (lambda: tallix.evaluate("1", precision="12"), TypeError),
    (lambda: setattr(tallix.Tallix(), "expression", 1.5), TypeError),
    (lambda: setattr(tallix.Tallix(), "interval", 2**31), ValueError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("text,error,message", [
    ("1e99", tallix.EOverflow, "Floating point overflow"),
    ("1E38*2", tallix.EOverflow, "Floating point overflow"),
    ("7%0.4", tallix.EDivByZero, "Division by zero"),
])
def test_exceptions_carry_the_outcome_so_far(text, error, message):
    with pytest.raises(error, match=message) as info:
        tallix.evaluate(text)
    assert isinstance(info.value, tallix.Error)
    assert info.value.result.failed
    assert info.value.result.value == 0
    assert info.value.result.expression_after == text


def test_exception_classes():
    assert issubclass(tallix.EOverflow, OverflowError)
    assert issubclass(tallix.EDivByZero, ZeroDivisionError)
    assert not issubclass(tallix.EOverflow, ZeroDivisionError)
    calc = tallix.Tallix()
    calc.expression = "A%0"
    calc.on_get_variable = lambda name: 1
    with pytest.raises(ZeroDivisionError):
        calc.calculate()
    assert (calc.value, calc.expression) == (0, "A%0")


@pytest.mark.parametrize("value,precision,decimal,text", [
    (100, 12, ".", "100"),
    (-2.5, 20, ".", "-2.5"),
    (1 / 3, 12, ",", "0,333333333333"),
    (2**40, 12, ".", "1.09951162778E12"),
    (2**40, 20, ".", "1099511627776"),
    (0.1, 20, ".", "0.100000000000022737"),
    (bytes.fromhex("7dcdcccccc4c"), 20, ".", "0.100000000000022737"),
    (1e-39, 12, ".", "0"),
])
def test_format_number(value, precision, decimal, text):
    assert tallix.format_number(value, precision, decimal) == text


@pytest.mark.parametrize("text,value", [
    ("2E$A", 2e10), (".", 0.0), (" 7", 7.0), ("1099511627777", 1099511627778.0),
    (b"1e5", 1e5), ("1E-39", 0.0),
])
def test_parse_number(text, value):
    assert tallix.parse_number(text) == value


@pytest.mark.parametrize("text,position", [("", 1), ("7 ", 2), ("1E+", 4), ("e5", 1), ("x", 1)])
def test_parse_number_refuses_with_the_position(text, position):
    with pytest.raises(ValueError, match=f"position {position}"):
        tallix.parse_number(text)


def test_parse_number_overflows():
    with pytest.raises(tallix.EOverflow):
        tallix.parse_number("1E39")
    with pytest.raises(tallix.EOverflow):
        tallix.format_number(1e39, 12)


def test_help_reads_well():
    assert "evaluate" in tallix.__doc__
    assert "variables" in tallix.evaluate.__doc__
    assert "on_get_variable" in tallix.Tallix.__doc__
    assert repr(tallix.evaluate("1+1")).startswith("EvaluateResult(value=2.0, text='2'")
