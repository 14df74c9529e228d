"""Ctrl-C during a calculation: the calculation is cancelled and
KeyboardInterrupt raised, on the main thread, where Python takes signals."""

import _thread
import os
import signal
import threading
import time

import pytest

import tallix

# Many groups, so the calculation takes its message-hook turns often, and
# long enough (about a second) that the interrupt comes in the middle.
LONG = "(x+" * 240_000 + ")" * 240_000


def interrupt_soon():
    timer = threading.Timer(0.1, _thread.interrupt_main)
    timer.start()
    return timer


def test_ctrl_c_cancels_tallix_calculate_and_raises():
    calc = tallix.Tallix()
    reports = []
    calc.on_error = lambda number, text: reports.append((number, text))
    calc.on_get_variable = {"x": -2.5}.get
    calc.expression = "(" * 2000 + "x" + ")" * 2000 + "+" + LONG
    timer = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        calc.calculate()
    timer.join()
    assert reports == [(8, "Calculation cancelled")]
    assert (calc.value, calc.error_flag, calc.error_number) == (0, True, 8)
    # The instance calculates as usual afterwards.
    calc.expression = "x*2"
    calc.calculate()
    assert calc.value == -5


def test_ctrl_c_cancels_evaluate_and_raises():
    # Raised after a whole calculation, the interrupt would look the same;
    # stopped in the middle, it comes in a fraction of the time.
    start = time.monotonic()
    assert tallix.evaluate(LONG, {"x": -2.5}).value == -600_000
    whole = time.monotonic() - start
    timer = interrupt_soon()
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        tallix.evaluate(LONG, {"x": -2.5})
    stopped = time.monotonic() - start
    timer.join()
    assert stopped < whole / 2, (stopped, whole)
    assert tallix.evaluate("1+1").value == 2


def test_a_calculation_on_another_thread_runs_to_its_end():
    # Only the main thread takes signals: the main thread's wait is
    # interrupted, the worker's calculation is not.
    outcome = []
    worker = threading.Thread(target=lambda: outcome.append(tallix.evaluate(LONG, {"x": -2.5})))
    worker.start()
    timer = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        worker.join()
    worker.join()
    timer.join()
    assert (outcome[0].value, outcome[0].errors) == (-600_000, ())


# Texts with no group to end for a long while: the message hook does not
# turn, so only the cancel request can stop them. Each took seconds to its
# end whenever Ctrl-C came.
DEEP = "A" + "($" * 25_000 + "(1E-5)" + ")" * 25_000
FLAT = "1+" * 8_388_608 + "3!"


def _calculate(host, text):
    if host == "evaluate":
        return tallix.evaluate(text)
    if host == "evaluate_callable":
        return tallix.evaluate(text, lambda name: None)
    calc = tallix.Tallix()
    calc.expression = text
    calc.calculate()
    return calc


@pytest.mark.parametrize("text", [DEEP, FLAT], ids=["deep", "flat"])
@pytest.mark.parametrize("host", ["evaluate", "evaluate_callable", "tallix_calculate"])
def test_ctrl_c_stops_a_text_whose_hook_does_not_turn(host, text):
    # A real SIGINT, as the terminal sends for Ctrl-C.
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(0.3, interrupt)
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        _calculate(host, text)
        time.sleep(5)  # not reached once the interrupt stops the calculation
    late = time.monotonic() - sent[0]
    timer.join()
    # Within milliseconds; the bound leaves room for a loaded machine.
    assert late < 1.0, late
    assert tallix.evaluate("1+1").value == 2
