"""A user's typed code: mypy --strict must accept it with the installed package."""

import tallix

result: tallix.EvaluateResult[str] = tallix.evaluate("A*2", {"A": 100}, precision=4, max_work=99)
value: float = result.value
as_float: float = float(result)
by_keyword: tallix.EvaluateResult[str] = tallix.evaluate("A*2", A=3)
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

formula: tallix.Formula[str] = tallix.compile("A*2+B", precision=4, max_work=99)
names: tuple[str, ...] = formula.names
by_name: tallix.EvaluateResult[str] = formula(A=1, B=2.5)
by_mapping: tallix.EvaluateResult[str] = formula({"A": 1})
by_lookup: tallix.EvaluateResult[str] = formula(lambda name: 1.0)
rows: tallix.ColumnsResult[str] = formula.columns(A=[1, 2], B=(3.0, None), threads=2)
row: tallix.EvaluateResult[str] = rows.result(1)
failed: int = rows.failed
refused: bool = rows.statuses[1] == tallix.Status.UNRECOGNIZED_VARIABLE
raw_formula: tallix.Formula[bytes] = tallix.compile(b"A+1")
raw_rows: tallix.ColumnsResult[bytes] = raw_formula.columns({b"A": [1.0]})
