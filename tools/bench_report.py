#!/usr/bin/env python3
"""Turns a run of tallix_bench_peers (JSON) and tallix_bench_memory (text)
into Markdown tables with Tallix / peer ratios and a PNG of ns per character
against length. Called by tools/bench-report."""
import argparse
import json
import math

PEERS = [
    ("fparser", "fparser"),
    ("libmatheval", "libmatheval"),
    ("muparser_new", "muparser (parser per text)"),
    ("muparser_reused", "muparser (one parser, new text)"),
]
SHORT_TEXTS = {
    "short_1": "`2*(3+4)^2`",
    "short_2": "`1+2*3-4/5`",
    "short_3": "`A*2+1`",
    "short_4": "`(1.5+2.25)*(3-0.5)/7`",
    "short_5": "`((((1+2)*3)+4)*5)`",
    "mix_250": "a 250-character mix with A, whole exponents",
}
# The compiled mode: Tallix twice, then the peers that Tallix is set against.
COMPILED_TALLIX = [("tallix_again", "Tallix, `Calculate` again", "again"),
                   ("tallix_formula", "Tallix, `Formula`", "`Formula`"),
                   ("tallix_value", "Tallix, `Formula::Value`", "`Value`")]
COMPILED_PEERS = [("fparser", "fparser `Eval`"), ("muparser", "muparser `Eval`"),
                  ("libmatheval", "libmatheval")]
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    """Per benchmark: its median over the repetitions (or its one run), or
    the reason it was skipped."""
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"]).split("/iterations:")[0]
        if b.get("error_occurred"):
            runs.setdefault(name, {"error": b.get("error_message", "skipped")})
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("run_type") != "aggregate" and "ns" in runs.get(name, {}):
            continue  # a median, where there is one, is already in
        runs[name] = {"ns": b["real_time"] * UNIT_NS[b["time_unit"]], "chars": b.get("chars")}
    return data.get("context", {}), runs


def duration(ns):
    if ns < 1e3:
        return f"{ns:.0f} ns"
    if ns < 1e6:
        return f"{ns / 1e3:.1f} µs"
    if ns < 1e9:
        return f"{ns / 1e6:.1f} ms"
    return f"{ns / 1e9:.2f} s"


def why(error):
    if "crash" in error:
        return "crashes"
    if "refuses" in error:
        return "refuses"
    return "skipped"


def once_table(runs):
    cases = cases_of(runs, "BM_Once/")
    header = "| case | Tallix | fparser | " + " | ".join(
        f"Tallix ÷ {label}" for _, label in PEERS) + " |"
    lines = [header, "|" + "---|" * (3 + len(PEERS))]
    for case in cases:
        tallix = runs.get(f"BM_Once/{case}/tallix", {"error": "missing"})
        label = SHORT_TEXTS.get(case, case.replace("_", " "))
        if "error" in tallix:
            lines.append(f"| {label} | {why(tallix['error'])} |" + " |" * (1 + len(PEERS)))
            continue
        long_text = not case.startswith(("short", "mix"))
        cell = duration(tallix["ns"])
        if long_text:
            cell += f" ({tallix['ns'] / tallix['chars']:.0f} ns/char)"
        fp = runs.get(f"BM_Once/{case}/fparser", {"error": "missing"})
        fp_cell = why(fp["error"]) if "error" in fp else duration(fp["ns"])
        if long_text and "error" not in fp:
            fp_cell += f" ({fp['ns'] / fp['chars']:.1f} ns/char)"
        ratios = []
        for key, _ in PEERS:
            peer = runs.get(f"BM_Once/{case}/{key}", {"error": "missing"})
            ratios.append(why(peer["error"]) if "error" in peer
                          else f"{tallix['ns'] / peer['ns']:.2f}")
        lines.append(f"| {label} | {cell} | {fp_cell} | " + " | ".join(ratios) + " |")
    return lines


def cases_of(runs, prefix):
    cases = []
    for name in runs:
        if name.startswith(prefix):
            case = name.split("/")[1]
            if case not in cases:
                cases.append(case)
    return cases


def compiled_table(runs):
    engines = [(key, label) for key, label, _ in COMPILED_TALLIX] + COMPILED_PEERS
    header = ("| case | " + " | ".join(label for _, label in engines) + " | "
              + " | ".join(f"{short} ÷ {key}" for _, _, short in COMPILED_TALLIX
                           for key, _ in COMPILED_PEERS if key != "muparser") + " |")
    ratio_columns = len(COMPILED_TALLIX) * (len(COMPILED_PEERS) - 1)
    lines = [header, "|" + "---|" * (1 + len(engines) + ratio_columns)]
    for case in cases_of(runs, "BM_Compiled/"):
        label = SHORT_TEXTS.get(case, case.replace("_", " "))
        got = {key: runs.get(f"BM_Compiled/{case}/{key}", {"error": "missing"})
               for key, _ in engines}
        cells = [why(got[key]["error"]) if "error" in got[key] else duration(got[key]["ns"])
                 for key, _ in engines]
        for key, _, _ in COMPILED_TALLIX:
            for peer, _ in COMPILED_PEERS:
                if peer == "muparser":
                    continue
                ours, theirs = got[key], got[peer]
                cells.append("" if "error" in ours or "error" in theirs
                             else f"{ours['ns'] / theirs['ns']:.1f}")
        lines.append(f"| {label} | " + " | ".join(cells) + " |")
    return lines


def again_table(runs):
    """Calculate again against the value-only call and fparser's Eval."""
    lines = ["| case | `Calculate` again | `Formula::Value` | again ÷ `Value` (target ≤ 1.5) "
             "| fparser `Eval` | again ÷ fparser (target ≤ 2 on the short texts) |",
             "|---|---|---|---|---|---|"]
    for case in cases_of(runs, "BM_Compiled/"):
        label = SHORT_TEXTS.get(case, case.replace("_", " "))
        again, value, fparser = (runs.get(f"BM_Compiled/{case}/{key}", {"error": "missing"})
                                 for key in ("tallix_again", "tallix_value", "fparser"))
        if "error" in again or "error" in value:
            continue
        cells = [duration(again["ns"]), duration(value["ns"]),
                 f"{again['ns'] / value['ns']:.2f}"]
        if "error" in fparser:
            cells += [why(fparser["error"]), ""]
        else:
            cells += [duration(fparser["ns"]), f"{again['ns'] / fparser['ns']:.2f}"]
        lines.append(f"| {label} | " + " | ".join(cells) + " |")
    return lines


def kept_table(path):
    lines = ["| what stays | characters | bytes | bytes per character |", "|---|---|---|---|"]
    labels = {"formula_sum": "a `Formula` of the sum",
              "thread_after_sum": "a thread, once a `TTallix` that calculated the sum and then "
                                  "`A*2+1` is gone (at most 64 KB)"}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 5 or parts[0] != "kept":
                continue
            _, case, chars, size, status = parts
            if status != "ok":
                lines.append(f"| {labels.get(case, case)} | | {status} | |")
                continue
            lines.append(f"| {labels.get(case, case)} | {int(chars):,} | {int(size):,} "
                         f"| {int(size) / int(chars):.2f} |")
    return lines


def per_item(runs, name):
    run = runs.get(name)
    return None if run is None or "error" in run else run["ns"] / 1000  # 1,000 values a run


def number_table(runs):
    rows = [
        ("`FormatNumber` at 18 digits, into a buffer", "BM_FormatNumberIntoBuffer",
         "BM_ToChars/18_digits", "`std::to_chars` at 18 digits", "≤ 2"),
        ("`FormatNumber` at 18 digits, as a `std::string`", "BM_FormatNumber",
         "BM_ToChars/18_digits", "`std::to_chars` at 18 digits", ""),
        ("`FormatNumber` at 18 digits, into a buffer", "BM_FormatNumberIntoBuffer",
         "BM_ToChars/shortest", "`std::to_chars` shortest", ""),
        ("`ScanNumber`", "BM_ScanNumber", "BM_FromChars", "`std::from_chars`", "≤ 3"),
        ("`ParseOperand`", "BM_ParseOperand", "BM_FromChars", "`std::from_chars`", ""),
    ]
    lines = ["| function | ns per value | against | ns per value | ratio | target |",
             "|---|---|---|---|---|---|"]
    for label, ours, theirs, their_label, target in rows:
        a, b = per_item(runs, ours), per_item(runs, theirs)
        if a is None or b is None:
            continue
        lines.append(f"| {label} | {a:.1f} | {their_label} | {b:.1f} | {a / b:.2f} | {target} |")
    for op in ("Add", "Mul", "Div"):
        a = per_item(runs, f"BM_Real{op}Direct")
        b = per_item(runs, f"BM_Real{op}")
        if a is not None and b is not None:
            lines.append(f"| `Real` {op.lower()}, direct | {a:.1f} "
                         f"| load, extended operation, store | {b:.1f} | {a / b:.2f} | |")
    return lines


def memory_table(path):
    lines = ["| case | evaluator | characters | peak RSS before | peak RSS after | growth "
             "| bytes per character |", "|---|---|---|---|---|---|---|"]
    with open(path) as f:
        for line in f:
            parts = line.split(maxsplit=6)
            if len(parts) != 7 or parts[0] != "memory":
                continue
            _, case, evaluator, chars, before, after, status = parts
            status = status.strip()
            if status != "ok":
                lines.append(f"| {case.replace('_', ' ')} | {evaluator} | | | | {status} | |")
                continue
            growth = int(after) - int(before)
            lines.append(f"| {case.replace('_', ' ')} | {evaluator} | {int(chars):,} "
                         f"| {int(before):,} KB | {int(after):,} KB | {growth:,} KB "
                         f"| {growth * 1024 / int(chars):.1f} |")
    return lines


def plot(runs, png):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(8, 5), dpi=110)
    engines = [("tallix", "Tallix")] + PEERS
    for i, (key, label) in enumerate(engines):
        color = f"C{i}"
        for group, style, marker in (("sum", "-", "o"), ("nested", "--", "s")):
            points = []
            for name, run in runs.items():
                parts = name.split("/")
                if (len(parts) == 3 and parts[0] == "BM_Once" and parts[2] == key
                        and parts[1].startswith(group) and "error" not in run):
                    points.append((run["chars"], run["ns"] / run["chars"]))
            if points:
                points.sort()
                ax.plot([p[0] for p in points], [p[1] for p in points], style, marker=marker,
                        color=color, label=f"{label}, {'sums' if group == 'sum' else 'nesting'}")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("length of the text (characters)")
    ax.set_ylabel("ns per character, evaluate once")
    ax.set_title("Evaluate once: time per character against length")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=7, ncol=2)
    fig.tight_layout()
    fig.savefig(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("peers_json")
    parser.add_argument("memory_txt")
    parser.add_argument("--png", required=True)
    parser.add_argument("--machine", default="")
    args = parser.parse_args()
    _, runs = load(args.peers_json)
    out = []
    if args.machine:
        out += [f"Machine: {args.machine}.", ""]
    out += ["Evaluate once (make, set the text, supply A = 100, evaluate, read the value, "
            "destroy); a ratio below 1 means Tallix is faster:", ""]
    out += once_table(runs)
    out += ["", "Compiled: the text read once, then evaluated with A written before each call "
            "(100 and 101 by turns); Tallix `Calculate` again on one instance with `Expression` "
            "unchanged and A answered by the handler, and a `tallix::Formula` given A by "
            "position. fparser and muparser rewrite the algebra when they read the text; "
            "libmatheval, like Tallix, keeps every operation:", ""]
    out += compiled_table(runs)
    out += ["", "`Calculate` again against the value-only call and fparser:", ""]
    out += again_table(runs)
    out += ["", "Number text, 1,000 fixed Reals (magnitudes 1E-6 to 1E12), the 18-digit texts "
            "that `FormatNumber` writes:", ""]
    out += number_table(runs)
    out += ["", "Peak resident memory of one evaluation (`ru_maxrss` of a fresh process, "
            "before and after):", ""]
    out += memory_table(args.memory_txt)
    out += ["", "What stays once the calculation is done (the heap's bytes in use, before and "
            "after):", ""]
    out += kept_table(args.memory_txt)
    print("\n".join(out))
    plot(runs, args.png)


if __name__ == "__main__":
    main()
