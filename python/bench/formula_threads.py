"""How Formula.columns scales with threads: one formula, the same columns,
calculated 8 times by 1 thread and by 8 Python threads at once (the GIL is
released while the rows are calculated, and held while their results become
Python objects). Checks that every thread got the results of one, then
prints the wall time of each and the speed-up, for a short formula and for
one whose rows take longer to calculate.

    PYTHONPATH=build/default/python/site /usr/bin/python3 python/bench/formula_threads.py
"""

import threading
import time

import tallix

RUNS = 8
CASES = [
    ("short", "(A*1.25-B/7)^2+A%3", 20_000),
    ("200 terms", "+".join(["A*1.25-B/7"] * 100), 2_000),
]


def run(formula, a, b, expected, threads):
    seen = [None] * threads

    def work(k):
        for _ in range(RUNS // threads):
            seen[k] = formula.columns(A=a, B=b)

    workers = [threading.Thread(target=work, args=(k,)) for k in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    elapsed = time.perf_counter() - start
    assert all(s == expected for s in seen)
    return elapsed


def main():
    for name, text, rows in CASES:
        formula = tallix.compile(text)
        a = [float(i % 3000 - 1500) for i in range(rows)]
        b = [i / 8 for i in range(rows)]
        expected = formula.columns(A=a, B=b)
        best = {n: min(run(formula, a, b, expected, n) for _ in range(3)) for n in (1, 8)}
        per_row = {n: t / RUNS / rows * 1e9 for n, t in best.items()}
        print(f"{name}: {per_row[1]:.0f} ns a row in 1 thread, {per_row[8]:.0f} ns in 8, "
              f"speed-up {best[1] / best[8]:.2f}")


if __name__ == "__main__":
    main()
