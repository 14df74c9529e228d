"""Numbers typed with a decimal ',' (comma_decimal, translate_comma_decimal).

Each text is one that a reading with the wrong separators turns into another
value without a word: the value the default reading gives is in the row."""

import pytest

import tallix

NAMES = {"A": 100, "A,B": 7}

# typed, translated, its value, the text of what the default reading ('.'
# decimal, ',' thousands removed) makes of the same text
TRANSLATED = [
    ("1,5*2", "1.5*2", 3.0, "30"),
    ("1.234,5*2", "1234.5*2", 2469.0, "2.469"),
    ("1.234.567,25", "1234567.25", 1234567.25, None),
    ("1.234+1", "1234+1", 1235.0, "2.234"),
    (",5*4", ".5*4", 2.0, "20"),
    ("-1,5*2", "-1.5*2", -3.0, "-30"),
    ("1,5E3", "1.5E3", 1500.0, "15000"),
    ("(1,5+0,5)^2", "(1.5+0.5)^2", 4.0, "400"),
    # A name keeps its ',' and a number without separators stays as typed.
    ("1,5+A,B", "1.5+A,B", 8.5, None),
    ("2E$A+A", "2E$A+A", 20000000100.0, None),
]


@pytest.mark.parametrize("typed,translated,value,default", TRANSLATED)
def test_numbers_typed_with_a_decimal_comma(typed, translated, value, default):
    assert tallix.translate_comma_decimal(typed) == translated
    result = tallix.evaluate(typed, NAMES, comma_decimal=True)
    assert (result.value, result.failed) == (value, False)
    assert result.expression_after == translated
    assert result == tallix.evaluate(translated, NAMES, thousands="")
    formula = tallix.compile(typed, comma_decimal=True)
    assert formula(NAMES) == result
    assert formula.text == typed
    if default is not None:
        # The trap the option is for.
        assert tallix.evaluate(typed, NAMES).text == default != result.text


def test_bytes_stay_bytes():
    assert tallix.translate_comma_decimal(b"1.234,5*\xff") == b"1234.5*\xff"
    assert tallix.evaluate(b"1,5*2", comma_decimal=True).expression_after == b"1.5*2"


def test_values_as_keywords_and_columns():
    assert tallix.evaluate("A*1,5", A=2, comma_decimal=True).value == 3.0
    formula = tallix.compile("A*1,5+B", comma_decimal=True)
    assert formula.names == ("A", "B")
    assert list(formula.columns(A=[2, 4], B=[0.5, 1]).values) == [3.5, 7.0]


def test_the_text_of_the_result_keeps_its_decimal_option():
    assert tallix.evaluate("1,25*2", comma_decimal=True).text == "2.5"
    assert tallix.evaluate("1,25*2", comma_decimal=True, decimal=",").text == "2,5"


def test_tallix_takes_the_translation():
    calc = tallix.Tallix()
    calc.expression = tallix.translate_comma_decimal("1.234,5*2")
    calc.thousands = ""
    calc.calculate()
    assert calc.value == 2469.0


# Texts that no rule reads for sure: refused with the reason, never guessed.
REFUSED = [
    ("1.5*2", "'1.5' at 1: a '.' separates thousands here: three digits after each, 1 to 3 "
              "before the first (1.234.567,5)"),
    ("2+1,234.5", "'1,234.5' at 3: a '.' after the decimal ','; '.' separates thousands here"),
    ("1,2,3", "'1,2,3' at 1: a number holds one decimal ',' at most"),
    ("5,+1", "'5,' at 1: the decimal ',' needs a digit after it"),
    ("1,5x", "'1,5x' at 1: a number cannot run on into 'x'"),
]


@pytest.mark.parametrize("typed,message", REFUSED)
def test_a_number_that_could_be_misread_is_refused(typed, message):
    calls = [
        lambda: tallix.translate_comma_decimal(typed),
        lambda: tallix.evaluate(typed, comma_decimal=True),
        lambda: tallix.evaluate(typed, comma_decimal=True, x=1),
        lambda: tallix.compile(typed, comma_decimal=True),
    ]
    for call in calls:
        with pytest.raises(ValueError) as info:
            call()
        assert str(info.value) == message


@pytest.mark.parametrize("thousands", ["", "_", "."])
def test_comma_decimal_excludes_another_thousands_separator(thousands):
    message = "^comma_decimal excludes thousands: it reads '.' as the thousands separator$"
    with pytest.raises(ValueError, match=message):
        tallix.evaluate("1,5", thousands=thousands, comma_decimal=True)
    with pytest.raises(ValueError, match=message):
        tallix.compile("1,5", thousands=thousands, comma_decimal=True)


def test_a_formula_with_comma_decimal_reads_back_from_its_repr():
    formula = tallix.compile("A*1,5", comma_decimal=True)
    assert repr(formula) == ("Formula('A*1,5', precision=12, decimal='.', thousands=',', "
                             "comma_decimal=True, max_work=0)")
    assert eval(repr(formula), {"Formula": tallix.Formula})(A=2) == formula(A=2)
