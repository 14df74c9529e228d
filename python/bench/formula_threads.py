"""How Formula.columns scales with threads: one formula, the same columns,
calculated by 1 and by 8 Python threads at once (the GIL is released while
the rows are calculated). Checks that every thread got the results of one,
then prints the wall time of each and the speed-up.

    PYTHONPATH=build/default/python/site /usr/bin/python3 python/bench/formula_threads.py
"""

import threading
import time

import tallix

ROWS = 20000
RUNS = 8


def main():
    formula = tallix.compile("(A*1.25-B/7)^2+A%3")
    a = [float(i % 3000 - 1500) for i in range(ROWS)]
    b = [i / 8 for i in range(ROWS)]
    expected = formula.columns(A=a, B=b)

    def run(threads):
        seen = [None] * threads
        per_thread = RUNS // threads

        def work(k):
            for _ in range(per_thread):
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

    best = {n: min(run(n) for _ in range(3)) for n in (1, 8)}
    for n, t in best.items():
        print(f"{n} thread(s): {RUNS} x {ROWS} rows in {t:.3f} s ({t / RUNS / ROWS * 1e9:.0f} ns a row)")
    print(f"speed-up with 8 threads: {best[1] / best[8]:.2f}")


if __name__ == "__main__":
    main()
