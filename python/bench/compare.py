"""Times tallix against other ways of calculating from Python; checks every
result before it times it.

evaluate (the default): tallix.evaluate against the tallix program run once
per expression and against Python's own eval, on short texts.

    PYTHONPATH=build/default/python/site python3 python/bench/compare.py build/default/cli/tallix

--columns: Formula.columns over 10^6 rows of a NumPy float64 column A,
threads=1 and threads=8, against numexpr (1 thread, and as many as it finds
cores) and NumPy's whole-array expression, on A*2+1 and the 250-character mix
of the benchmark corpus (bench/corpus.cc, read from there). A holds the whole
numbers -100 to 100, on which every part of both texts is exact in a Real and
in a double: every row of every engine is checked to be NumPy's, bit for bit,
and every 997th row of Tallix's to be what a call of the formula gives.
--rows N and --repeat N change the sizes (the CI's quick run: --rows 20000
--repeat 1).

    PYTHONPATH=build/default/python/site python3 python/bench/compare.py --columns
"""

import argparse
import pathlib
import re
import statistics
import subprocess
import time
import timeit

import tallix

TEXTS = ["2*(3+4)^2", "1+2*3-4/5", "A*2+1", "(1.5+2.25)*(3-0.5)/7", "((((1+2)*3)+4)*5)"]
VARIABLES = {"A": 100}
CORPUS = pathlib.Path(__file__).resolve().parents[2] / "bench" / "corpus.cc"


def check(cli):
    for text in TEXTS:
        ours = tallix.evaluate(text, VARIABLES).text
        printed = subprocess.run([cli, "-D", "A=100", text], capture_output=True, text=True,
                                 check=True).stdout.strip()
        python = eval(text.replace("^", "**"), {}, dict(VARIABLES))
        assert ours == printed, (text, ours, printed)
        assert abs(float(ours) - python) <= 1e-9 * abs(python), (text, ours, python)


def best_per_call(statement, number, repeat=7):
    times = timeit.repeat(statement, number=number, repeat=repeat)
    return min(times) / number, statistics.median(times) / number


def evaluate_table(cli):
    check(cli)
    print("| text | evaluate (µs) | eval (µs) | CLI per call (µs) | CLI / evaluate | evaluate / eval |")
    print("|---|---|---|---|---|---|")
    for text in TEXTS:
        python_text = text.replace("^", "**")
        ours, _ = best_per_call(lambda: tallix.evaluate(text, VARIABLES), 20000)
        theirs, _ = best_per_call(lambda: eval(python_text, {}, dict(VARIABLES)), 20000)
        run = [cli, "-D", "A=100", text]
        process, _ = best_per_call(lambda: subprocess.run(run, capture_output=True, check=True), 30,
                                   repeat=5)
        print(f"| `{text}` | {ours * 1e6:.2f} | {theirs * 1e6:.2f} | {process * 1e6:.0f} | "
              f"{process / ours:.0f} | {ours / theirs:.2f} |")


def mix_text():
    """The 250-character mix and its value at A = 100, as bench/corpus.cc has them."""
    source = CORPUS.read_text()
    body = source[source.index("Case MixCase()"):]
    body = body[:body.index("\n}\n")]
    text = "".join(re.findall(r'"([^"]*)"', body[body.index("std::string text"):body.index(";")]))
    numerator, denominator = re.search(r"(-?[\d.]+) / (\d+)}", body).groups()
    return text, float(numerator) / int(denominator)


def best_time(calculate, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        calculate()
        times.append(time.perf_counter() - start)
    return min(times)


def columns_table(rows, repeat):
    import numexpr
    import numpy as np

    mix, mix_value = mix_text()
    assert len(mix) == 250 and tallix.compile(mix)(A=100).value == mix_value
    a = (np.arange(rows) % 201 - 100).astype(np.float64)
    cores = numexpr.detect_number_of_cores()

    def numexpr_on(threads):
        def calculate(formula, py):
            numexpr.set_num_threads(threads)
            return numexpr.evaluate(py, local_dict={"A": a})
        return calculate

    engines = {
        "Tallix, 1 thread": lambda f, py: f.columns(A=a).values,
        "Tallix, 8 threads": lambda f, py: f.columns(A=a, threads=8).values,
        "numexpr, 1 thread": numexpr_on(1),
        f"numexpr, {cores} threads": numexpr_on(cores),
        "NumPy": lambda f, py: eval(py, {"A": a}),
    }
    names = list(engines)
    print(f"{rows:,} rows of a float64 A, ns a row, the best of {repeat} runs:\n")
    print("| formula | " + " | ".join(names) + " | Tallix ÷ numexpr (1 thread) | Tallix ÷ NumPy "
          "| 8 threads ÷ 1 |")
    print("|---|" + "---|" * (len(names) + 3))
    for label, text in [("`A*2+1`", "A*2+1"), ("the 250-character mix", mix)]:
        formula = tallix.compile(text)
        py = text.replace("^", "**")
        expected = eval(py, {"A": a})
        out = formula.columns(A=a)
        assert out.failed == 0
        for r in range(0, rows, 997):
            assert formula(A=float(a[r])).value == out.values[r], (text, r)
        times = {}
        for name, calculate in engines.items():
            got = calculate(formula, py)
            assert np.array_equal(got.view(np.uint64), expected.view(np.uint64)), (text, name)
            times[name] = best_time(lambda: calculate(formula, py), repeat) / rows * 1e9
        ours, eight = times["Tallix, 1 thread"], times["Tallix, 8 threads"]
        print(f"| {label} | " + " | ".join(f"{times[n]:.2f}" for n in names) +
              f" | {ours / times['numexpr, 1 thread']:.2f} | {ours / times['NumPy']:.2f} "
              f"| {ours / eight:.2f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", nargs="?", default="tallix", help="the tallix program")
    parser.add_argument("--columns", action="store_true", help="Formula.columns against numexpr")
    parser.add_argument("--rows", type=int, default=10**6)
    parser.add_argument("--repeat", type=int, default=20)
    arguments = parser.parse_args()
    if arguments.columns:
        columns_table(arguments.rows, arguments.repeat)
    else:
        evaluate_table(arguments.cli)


if __name__ == "__main__":
    main()
