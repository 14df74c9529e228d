"""A failed allocation is a MemoryError, and the module goes on working.

Each case runs in a process of its own under a bound on its address space
(RLIMIT_AS) a little above what it uses before the call: at some bounds the
call fails at its first allocation, at others in the middle of making the
results, at the largest it completes. No bound may end the process."""

import subprocess
import sys
import textwrap

import pytest

SCRIPT = textwrap.dedent("""
    import resource, sys, threading
    import tallix
    try:
        import numpy  # the arrays of columns, when it is there, imported as a user would
    except ImportError:
        pass

    kind, extra, on_thread = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "thread"
    formula = tallix.compile("A*2+B")
    column = [1.5] * 4_000_000
    calls = {
        "columns": lambda: formula.columns(A=column, B=column),
        "evaluate steps": lambda: tallix.evaluate("1+" * 10_000 + "1", steps=True),
        "evaluate text": lambda: tallix.evaluate("1+" * 20_000_000 + "1"),
        "tallix": lambda: [tallix.Tallix() for _ in range(300_000)],
    }

    def address_space():
        with open("/proc/self/status") as status:
            line = next(l for l in status if l.startswith("VmSize:"))
        return int(line.split()[1]) * 1024

    outcome = []
    def run():
        try:
            calls[kind]()
            outcome.append("done")
        except MemoryError:
            outcome.append("MemoryError")

    # A thread is started before the bound: its stack is then already there.
    go = threading.Event()
    thread = threading.Thread(target=lambda: (go.wait(), run()))
    thread.start()
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + extra * 2**20, resource.RLIM_INFINITY))
    if on_thread:
        go.set()
        thread.join()
    else:
        run()
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    go.set()
    thread.join()
    del column
    print(outcome[0], tallix.evaluate("2*(3+4)^2").text, formula(A=1, B=2).text)
""")

# Megabytes above what the process uses when the bound is set.
EXTRAS = [1, 4, 16, 32, 64, 96, 128, 192]


@pytest.mark.parametrize("on_thread", ["main", "thread"])
@pytest.mark.parametrize("kind", ["columns", "evaluate steps", "evaluate text", "tallix"])
def test_a_failed_allocation_is_a_memory_error(kind, on_thread):
    outcomes = set()
    for extra in EXTRAS:
        run = subprocess.run([sys.executable, "-c", SCRIPT, kind, str(extra), on_thread],
                             capture_output=True, text=True, timeout=120)
        assert run.returncode == 0, (extra, run.returncode, run.stderr[-2000:])
        outcome, *after = run.stdout.split()
        assert after == ["98", "4"], (extra, run.stdout)
        outcomes.add(outcome)
    assert "MemoryError" in outcomes
