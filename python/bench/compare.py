"""Times tallix.evaluate against the tallix program run once per expression
and against Python's own eval, on short texts; checks every result first.

    PYTHONPATH=build/default/python/site python3 python/bench/compare.py build/default/tallix
"""

import statistics
import subprocess
import sys
import timeit

import tallix

TEXTS = ["2*(3+4)^2", "1+2*3-4/5", "A*2+1", "(1.5+2.25)*(3-0.5)/7", "((((1+2)*3)+4)*5)"]
VARIABLES = {"A": 100}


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


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else "tallix"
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


if __name__ == "__main__":
    main()
