"""How Formula.columns scales with threads: one formula, the same columns,
calculated 8 times by 1 Python thread and by 8 at once (the GIL is released
while the rows are calculated), and 8 times with threads=8 (the rows of one
call shared out by the component). Checks that every run got the values and
statuses of one, then prints the time of a row in each and the speed-ups,
for a short formula and for one whose rows take longer.

    PYTHONPATH=build/default/python/site /usr/bin/python3 python/bench/formula_threads.py
"""

import threading
import time

import tallix

RUNS = 8
CASES = [
    ("short", "(A*1.25-B/7)^2+A%3", 200_000),
    ("200 terms", "+".join(["A*1.25-B/7"] * 100), 20_000),
]


def outcome(out):
    return out.values.tobytes() + out.statuses.tobytes()


def run(formula, a, b, expected, python_threads, threads):
    seen = [None] * python_threads

    def work(k):
        for _ in range(RUNS // python_threads):
            seen[k] = outcome(formula.columns(A=a, B=b, threads=threads))

    workers = [threading.Thread(target=work, args=(k,)) for k in range(python_threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    elapsed = time.perf_counter() - start
    assert all(s == expected for s in seen)
    return elapsed


def main():
    ways = {"1 thread": (1, 1), "8 Python threads": (8, 1), "threads=8": (1, 8)}
    print("| formula | rows | " + " | ".join(ways) + " | speed-ups |")
    print("|---|---|" + "---|" * len(ways) + "---|")
    for name, text, rows in CASES:
        formula = tallix.compile(text)
        a = [float(i % 3000 - 1500) for i in range(rows)]
        b = [i / 8 for i in range(rows)]
        expected = outcome(formula.columns(A=a, B=b))
        best = {way: min(run(formula, a, b, expected, *ways[way]) for _ in range(3))
                for way in ways}
        cells = [f"{t / RUNS / rows * 1e9:.0f} ns" for t in best.values()]
        speed_ups = ", ".join(f"{best['1 thread'] / best[w]:.2f}" for w in list(ways)[1:])
        print(f"| {name} | {rows:,} | " + " | ".join(cells) + f" | {speed_ups} |")


if __name__ == "__main__":
    main()
