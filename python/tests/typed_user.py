"""A user's typed code: mypy --strict must accept it with the installed package."""

import tallix

result: tallix.EvaluateResult[str] = tallix.evaluate("A*2", {"A": 100}, precision=4, max_work=99)
value: float = result.value
errors: tuple[tuple[int, str], ...] = result.errors
raw: tallix.EvaluateResult[bytes] = tallix.evaluate(b"1+1")
after: bytes = raw.expression_after

calc = tallix.Tallix()
calc.expression = "A+1"
calc.on_get_variable = lambda name: 1.5
calc.on_error = lambda number, text: None
calc.max_work = 1000
calc.calculate()
version: str = tallix.__version__
