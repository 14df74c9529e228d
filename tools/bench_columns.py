"""Prints the table of tallix_bench_columns (its JSON output, median
aggregates or single runs): ns a row for Formula::Columns, its portable
kernel and 8 threads, a plain double loop over the same rows and fparser's
Eval for each row, with the ratios.

    tools/bench_columns.py COLUMNS.json
"""

import json
import sys

CASES = [("a_times_2_plus_1", "`A*2+1`"),
         ("mix_250", "the 250-character mix"),
         ("ops_40_names_4", "40 operations, 4 names")]
ENGINES = ["tallix", "tallix_portable", "tallix_threads_8", "double_loop", "fparser"]


def ns_per_row(runs, name):
    run = runs.get(name)
    if run is None or "items_per_second" not in run:
        return None
    return 1e9 / run["items_per_second"]


def main():
    data = json.load(open(sys.argv[1]))
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"] if "run_name" in b else b["name"]
        name = name.replace("/real_time", "")
        runs[name] = b
    print("| formula | Tallix `Columns` | portable kernel | 8 threads | double loop (the floor) "
          "| fparser `Eval` a row | Tallix ÷ double loop | Tallix ÷ fparser | 8 threads ÷ 1 |")
    print("|---|---|---|---|---|---|---|---|---|")
    for case, label in CASES:
        ns = {e: ns_per_row(runs, f"BM_Columns/{case}/{e}") for e in ENGINES}
        cells = [f"{ns[e]:.2f}" if ns[e] else "" for e in ENGINES]
        ratio = lambda a, b: f"{ns[a] / ns[b]:.2f}" if ns[a] and ns[b] else ""
        cells += [ratio("tallix", "double_loop"), ratio("tallix", "fparser"),
                  ratio("tallix", "tallix_threads_8")]
        print(f"| {label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
