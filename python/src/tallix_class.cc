// tallix.Tallix: the component itself, with its events as Python callables.
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "python/src/arguments.h"
#include "python/src/callbacks.h"
#include "python/src/conversions.h"
#include "python/src/interrupt_watch.h"
#include "python/src/memory.h"
#include "python/src/module.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"

namespace tallix::python {
namespace {

// Wraps one TTallix for Python. The expression, interval and work bound are written straight into
// calc_, while the callables and the thousands separator wait in fields here until Calculate hands
// them over. Every getter and setter starts with CheckReachable, so another thread gets an error
// instead of a half-finished state.
class PyTallix {
 public:
  PyTallix() = default;

  py::object Expression() const {
    CheckReachable();
    return TextToPython(calc_.Expression, kind_);
  }
  void SetExpression(py::object value) {
    CheckReachable();
    // The argument is read in full before either field changes, so an object of the wrong type
    // leaves the old expression and its kind in place.
    Text text = TextFromPython(value, "expression");
    calc_.Expression = std::move(text.bytes);
    kind_ = text.kind;
  }

  double Value() const {
    CheckReachable();
    return calc_.Value().ToDouble();
  }
  py::bytes RealBytes() const {
    CheckReachable();
    return RealToBytes(calc_.Value());
  }
  bool ErrorFlag() const {
    CheckReachable();
    return calc_.ErrorFlag();
  }
  int ErrorNumber() const {
    CheckReachable();
    return calc_.ErrorNumber();
  }
  py::object ErrorText() const {
    CheckReachable();
    return TextToPython(calc_.ErrorText(), kind_);
  }
  long Interval() const {
    CheckReachable();
    return calc_.interval;
  }
  void SetInterval(py::handle object) {
    CheckReachable();
    const std::optional<std::int64_t> value = WholeNumberFromPython(object, "interval");
    // The comparison is made in 64 bits, so the cast below cannot cut anything: 2147483647 is kept
    // and 2147483648 is refused.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
      throw py::value_error("interval must fit in 32 bits");
    }
    calc_.interval = static_cast<std::int32_t>(*value);
  }
  py::object Thousands() const {
    CheckReachable();
    // A blank is the stored form of "no separator" and reads back as ''. The result is a str
    // whatever the type of the expression.
    return TextToPython(thousands_ == ' ' ? std::string() : std::string(1, thousands_),
                        TextKind::kStr);
  }
  void SetThousands(py::object value) {
    CheckReachable();
    // The blank as if_empty is what makes '' acceptable; with the default of 0 an empty text would
    // raise ValueError.
    thousands_ = SeparatorFromPython(value, "thousands", ' ');
  }
  std::uint64_t MaxWork() const {
    CheckReachable();
    return calc_.MaxWork;
  }
  void SetMaxWork(py::object value) {
    CheckReachable();
    calc_.MaxWork = MaxWorkFromPython(value);
  }

  // The events: a callable or None.
  py::object OnGetVariable() const {
    CheckReachable();
    return on_get_variable_;
  }
  void SetOnGetVariable(py::object f) {
    CheckReachable();
    // CheckedCallable throws before the assignment, so a refused object leaves the earlier handler
    // in place; the other two event setters work the same way.
    on_get_variable_ = CheckedCallable(std::move(f), "on_get_variable");
  }
  py::object OnError() const {
    CheckReachable();
    return on_error_;
  }
  void SetOnError(py::object f) {
    CheckReachable();
    on_error_ = CheckedCallable(std::move(f), "on_error");
  }
  py::object OnStep() const {
    CheckReachable();
    return on_step_;
  }
  void SetOnStep(py::object f) {
    CheckReachable();
    on_step_ = CheckedCallable(std::move(f), "on_step");
  }

  void Calculate();

  // Reads through Expression and Value, so repr() from another thread raises RuntimeError while a
  // calculation runs.
  std::string Repr() const {
    return "<tallix.Tallix expression=" + std::string(py::repr(Expression())) +
           " value=" + std::string(py::repr(py::float_(Value()))) + ">";
  }

 private:
  // One calculation at a time per instance: its fields belong to the thread
  // that calculates (which may read them from its callbacks) until it returns.
  void CheckReachable() const {
    // The calculating thread passes, since its callbacks may read and even set the attributes.
    if (busy_ && busy_thread_ != std::this_thread::get_id()) {
      throw std::runtime_error("this Tallix is calculating on another thread");
    }
  }
  void InstallHandlers(CallbackGate& gate, const py::object& get, const py::object& error,
                       const py::object& step);
  // None means no handler. Anything else must be callable, so a mistake shows when the attribute
  // is set and not in the middle of a calculation.
  static py::object CheckedCallable(py::object f, const char* what) {
    if (!f.is_none() && PyCallable_Check(f.ptr()) == 0) RaiseTypeError(what, "callable or None", f);
    return f;
  }

  TTallix calc_{nullptr};
  py::object on_get_variable_ = py::none();
  py::object on_error_ = py::none();
  py::object on_step_ = py::none();
  TextKind kind_ = TextKind::kStr;
  char thousands_ = ',';
  bool busy_ = false;  // read and written with the GIL held
  // Has a meaning only while busy_ is set; it is not cleared afterwards.
  std::thread::id busy_thread_;
};

// Sets or clears each event of calc_. The lambdas hold the gate and the Python objects by
// reference, so these must live until the handlers are cleared again; Calculate keeps them as
// locals for that reason. Python code is run inside gate.Call because the calculation itself goes
// without the GIL.
void PyTallix::InstallHandlers(CallbackGate& gate, const py::object& get, const py::object& error,
                               const py::object& step) {
  // Copied, so that a callback that sets an expression of the other type does not change the type
  // of the texts passed during this calculation.
  const TextKind kind = kind_;
  calc_.OnGetVariable = nullptr;
  if (!get.is_none()) {
    calc_.OnGetVariable = [&gate, &get, kind](std::string name, Real& value, bool& accept) {
      gate.Call([&] {
        const py::object found = get(TextToPython(name, kind));
        // Returning before accept is set is how None refuses the name.
        if (found.is_none()) return;
        value = RealFromPython(found, [&name, kind] {
          return "the value of " + std::string(py::repr(TextToPython(name, kind)));
        });
        // Set last: a result that cannot be read as a Real raises above and the name is not
        // accepted.
        accept = true;
      });
    };
  }
  calc_.OnError = nullptr;
  if (!error.is_none()) {
    calc_.OnError = [&gate, &error, kind](int number, std::string text) {
      gate.Call([&] { error(number, TextToPython(text, kind)); });
    };
  }
  calc_.OnStep = nullptr;
  if (!step.is_none()) {
    calc_.OnStep = [&gate, &step, kind](const std::string& text) {
      gate.Call([&] { step(TextToPython(text, kind)); });
    };
  }
}

// Calculates with the callables and the separator as they are now. The busy test comes before
// anything is changed, so a refused nested call leaves the handlers of the running calculation
// alone.
void PyTallix::Calculate() {
  PrepareThread();
  if (busy_) {
    throw std::runtime_error(busy_thread_ == std::this_thread::get_id()
                                 ? "calculate() called from one of its own callbacks"
                                 : "this Tallix is calculating on another thread");
  }
  // The handlers of this call; a change of the attributes during it counts
  // from the next call on.
  const py::object get = on_get_variable_, error = on_error_, step = on_step_;
  // Declared before idle and so destroyed after it: the handlers that refer to the gate and to the
  // three objects are cleared while these still exist.
  CallbackGate gate;
  InstallHandlers(gate, get, error, step);
  // Set while the GIL is still held, so another thread that gets to run after the release already
  // finds the instance busy.
  busy_ = true;
  busy_thread_ = std::this_thread::get_id();
  // Undoes the setup on every way out, exceptions included. The release object belongs to the try
  // block and is gone by then, so busy_ is written with the GIL held.
  struct Idle {
    PyTallix& t;
    ~Idle() {
      t.busy_ = false;
      t.calc_.OnGetVariable = nullptr;
      t.calc_.OnError = nullptr;
      t.calc_.OnStep = nullptr;
    }
  } idle{*this};
  // Only the gate's own exception is caught; others, such as an overflow, pass through to the
  // caller after Idle has cleaned up.
  try {
    // Declared before the release, so it is destroyed after the GIL has been taken back. Cancel()
    // ends the calculation as a reported error and not as an exception, which is why Raised() is
    // tested after the block.
    const InterruptWatch interrupts(gate, [this] { calc_.Cancel(); });
    py::gil_scoped_release release;
    // Starts from the settings in force and replaces the thousands separator alone. They are set
    // for this thread, so instances on other threads can calculate with other separators.
    RegionalSettings separators = CurrentRegionalSettings();
    separators.thousands_separator = thousands_;
    const ThreadRegionalSettings for_this_call(separators);
    calc_.Calculate();
  } catch (const CallbackGate::CallbackRaised&) {
    // Leaving the try block has already destroyed the release object, so the GIL is held when the
    // Python exception is raised again.
    gate.Rethrow();
  }
  // A Ctrl-C that cancelled the calculation.
  if (gate.Raised()) gate.Rethrow();
}

}  // namespace

// The module turns off pybind11's generated signatures before it calls this, so a method's
// docstring starts with its own signature and a "--" line, the form from which CPython takes a
// text signature.
void RegisterTallix(py::module_& m) {
  py::class_<PyTallix>(m, "Tallix", R"doc(The calculator component.

Put the text in `expression`, call `calculate()` and read `value`. Names in
the text are asked of `on_get_variable`, each error is reported to
`on_error`, and `on_step` sees the text after each rewrite. Values and
texts stay as the last calculation left them.

One calculation at a time per instance: while `calculate()` runs (it lets
other Python threads run), the instance answers only the thread that
calculates, from its callbacks; other threads get RuntimeError, and so does a
nested `calculate()` from a callback. Separate instances calculate on
separate threads at once.

>>> t = tallix.Tallix()
>>> t.expression = 'A*2+1'
>>> t.on_get_variable = lambda name: 100 if name == 'A' else None
>>> t.calculate(); t.value
201.0)doc")
      .def(py::init([](const py::args& args, const py::kwargs& keywords) {
             Bind(Signature{"Tallix()", {}}, args, keywords);
             // pybind11 takes ownership of the new object and deletes it with the Python instance.
             return new PyTallix();
           }),
           "__init__(self)\n--\n\nA calculator with an empty expression.")
      .def_property("expression", &PyTallix::Expression, &PyTallix::SetExpression,
                    "The text to calculate (str or bytes); calculate() leaves it without blanks "
                    "and thousands separators. Its type decides the type of every text the "
                    "instance hands back.")
      .def(
          "calculate",
          [](PyTallix& self, const py::args& args, const py::kwargs& keywords) {
            Bind(Signature{"Tallix.calculate()", {}}, args, keywords);
            self.Calculate();
          },
          R"doc(calculate(self)
--

Calculate `expression` into `value`.

Errors are reported through on_error and leave value at 0 with error_flag
set. A number beyond the range of Real raises tallix.EOverflow, a remainder
by zero tallix.EDivByZero; an exception raised in a callback leaves
calculate() unchanged. After any of these value is 0 and the instance is
ready for the next calculation. Ctrl-C (a KeyboardInterrupt) on the main
thread cancels the calculation (on_error receives 8 "Calculation cancelled")
and then raises.)doc")
      .def_property_readonly("value", &PyTallix::Value,
                             "The result of the last calculation as a float (exact); 0.0 after "
                             "an error that stopped it.")
      .def_property_readonly("real", &PyTallix::RealBytes, "The value's 6 bytes.")
      .def_property_readonly("error_flag", &PyTallix::ErrorFlag,
                             "Whether an error stopped the last calculation.")
      .def_property_readonly("error_number", &PyTallix::ErrorNumber,
                             "The number of the last report; a successful calculation keeps it.")
      .def_property_readonly("error_text", &PyTallix::ErrorText,
                             "The text of the last report; a successful calculation keeps it.")
      .def_property("interval", &PyTallix::Interval, &PyTallix::SetInterval,
                    "Stored with a host's form; no effect on calculating (50).")
      .def_property("thousands", &PyTallix::Thousands, &PyTallix::SetThousands,
                    "The thousands separator removed from the expression (','); '' for none.")
      .def_property("max_work", &PyTallix::MaxWork, &PyTallix::SetMaxWork,
                    "The bound on the work of one calculate(), as the component's MaxWork and "
                    "tallix --max-work (0, the default: none). Past it, error 7 \"Work limit "
                    "exceeded\" stops the calculation.")
      .def_property(
          "on_get_variable", &PyTallix::OnGetVariable, &PyTallix::SetOnGetVariable,
          "on_get_variable(name) -> number | None: the value of a name, or None to refuse it "
          "(error 3). None: no handler (a lone name is then error 4).")
      .def_property("on_error", &PyTallix::OnError, &PyTallix::SetOnError,
                    "on_error(number, text): receives each report.")
      .def_property("on_step", &PyTallix::OnStep, &PyTallix::SetOnStep,
                    "on_step(text): sees the text after each rewrite.")
      .def("__repr__", &PyTallix::Repr);
}

}  // namespace tallix::python
