// tallix.compile: tallix::Formula for Python, called with the values of its
// names (an EvaluateResult) or over columns of values (a ColumnsResult).
#include "tallix/formula.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "python/src/arguments.h"
#include "python/src/callbacks.h"
#include "python/src/columns.h"
#include "python/src/conversions.h"
#include "python/src/evaluate_result.h"
#include "python/src/exceptions.h"
#include "python/src/interrupt_watch.h"
#include "python/src/memory.h"
#include "python/src/module.h"
#include "python/src/row_values.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix::python {
namespace {

// Keeps the arguments beside the program compiled from them, since Repr and State have to give
// them back. Call and Columns assign to no member; what a calculation needs lives in their locals,
// which is what lets several threads use one object.
class PyFormula {
 public:
  // Formula(text, *, precision=12, decimal='.', thousands=',', comma_decimal=False, max_work=0)
  PyFormula(const py::args& args, const py::kwargs& keywords)
      : PyFormula(BindArguments(args, keywords)) {}

  // `a` has one slot for each name in kSignature, in that order; a null object is an argument that
  // was left out and takes its default. With comma_decimal on, the Options get no thousands
  // separator at all, while thousands_ keeps its character for Repr and State.
  explicit PyFormula(const std::vector<py::object>& a)
      : text_(TextFromPython(a[0], "text")),
        precision_(a[1] ? PrecisionFromPython(a[1]) : kDefaultPrecision),
        decimal_(a[2] ? SeparatorFromPython(a[2], "decimal") : '.'),
        thousands_(a[3] ? SeparatorFromPython(a[3], "thousands", ' ') : ','),
        comma_decimal_(a[4] ? CommaDecimalFromPython(a[4], thousands_) : false),
        max_work_(a[5] ? MaxWorkFromPython(a[5]) : 0),
        formula_(text_.bytes,
                 Options{.precision = precision_,
                         .decimal_separator = decimal_,
                         .thousands_separator =
                             comma_decimal_ ? std::nullopt : std::optional<char>(thousands_),
                         .comma_decimal = comma_decimal_,
                         .max_work = max_work_}) {
    // Refused now rather than on every call.
    if (comma_decimal_) CheckTypedNumbers(text_.bytes);
    // Converted once, in the order of formula_.Names(), so that index i means the same name in
    // names_, in a row of values and in the input columns. NameRepr and Lookup rely on this.
    py::list names;
    for (const std::string& name : formula_.Names()) names.append(TextToPython(name, text_.kind));
    names_ = py::tuple(std::move(names));
  }

  py::tuple Names() const { return names_; }
  py::object TextObject() const { return TextToPython(text_.bytes, text_.kind); }
  bool Compiled() const { return formula_.Compiled(); }
  bool NamesComplete() const { return formula_.NamesComplete(); }

  // formula(values=None, /, **names): a plain dict and the keywords are read
  // at once; another mapping or a callable is asked for each name as the
  // calculation needs it, as evaluate does.
  py::object Call(const py::args& args, const py::kwargs& keywords) {
    CheckPositional("Formula.__call__()", args, 1);
    PrepareThread();
    const py::object values = args.empty() ? py::none() : py::object(args[0]);
    if (!values.is_none() && !keywords.empty()) {
      throw py::type_error("give the values as a mapping or as keywords, not both");
    }
    // One slot per name, in the order of the names. A slot that nothing below fills keeps its
    // default Value.
    std::vector<Value> row(formula_.Names().size());
    OtherValues others;
    // The exact check leaves dict subclasses to CallLookup, which uses their own item access: a
    // defaultdict then still makes its missing values, which walking its entries here would not
    // do.
    if (PyDict_CheckExact(values.ptr())) {
      for (const auto& [key, value] : values.cast<py::dict>()) {
        if (!PyUnicode_Check(key.ptr()) && !PyBytes_Check(key.ptr())) continue;
        std::string name = TextFromPython(key, "a variable name").bytes;
        const Describe what = [&key] { return "the value of " + std::string(py::repr(key)); };
        // A name outside Names() is kept as well, because a rewritten text can ask for one it
        // makes as it goes. For the text "A*2" and {"A": 3, "B": 5, 7: 1}, 3 goes to row[0], 5 to
        // `others` under "B", and the key 7 is skipped above.
        if (const std::optional<std::size_t> i = Position(name)) {
          row[*i] = ValueFromPython(value, what);
        } else {
          others.emplace(std::move(name), ValueFromPython(value, what));
        }
      }
    } else if (!values.is_none()) {
      const bool is_callable = PyCallable_Check(values.ptr()) != 0;
      if (!is_callable && !IsMapping(values)) {
        RaiseTypeError("values", "a mapping or a callable", values);
      }
      return CallLookup(values, is_callable);
    }
    // Keywords may come in any order: for the names A and B, a call with B=2, A=1 fills row[1] and
    // then row[0]. Unlike a key of a dict, a keyword that is no name of the formula raises.
    for (const auto& [key, value] : keywords) {
      row[KeywordPosition(key)] = ValueFromPython(
          value, [&key = key] { return "the value of " + std::string(py::repr(key)); });
    }
    CallbackGate gate;
    Result outcome;
    {
      // The order of these declarations matters. Destructors run in reverse, so the GIL is taken
      // back before the watch ends, and the watch may then run Python's signal handlers. The gate
      // is declared outside the block because it must outlive the watch, which can put an
      // exception in it while ending.
      const InterruptWatch interrupts(gate, [] {});
      py::gil_scoped_release release;
      std::vector<Real> reals;
      outcome = EvaluateRow(formula_, row, others, reals);
    }
    // A Python exception kept in the gate goes before the outcome, which is then dropped.
    // Otherwise the result object is made first, since a calculator exception carries it as an
    // attribute.
    if (gate.Raised()) gate.Rethrow();
    py::object result = ResultToPython(outcome, text_.kind);
    RaiseKeptException(outcome, result);
    return result;
  }

  // formula.columns(columns=None, /, *, threads=1, **names): the rows
  // calculated at once, their values and statuses in arrays.
  py::object Columns(const py::args& args, const py::kwargs& keywords) {
    CheckPositional("Formula.columns()", args, 1);
    PrepareThread();
    const py::object columns = args.empty() ? py::none() : py::object(args[0]);
    unsigned threads = 1;
    py::dict names;
    for (const auto& [key, value] : keywords) {
      // `threads` is always the option here. A formula with a name spelled that way can get its
      // column only through a mapping.
      if (PyUnicode_Check(key.ptr()) && std::string(py::str(key)) == "threads") {
        threads = ThreadsFromPython(value);
      } else {
        names[key] = value;
      }
    }
    // The option is already taken out of `names`, so a mapping together with threads=4 passes this
    // test.
    if (!columns.is_none() && !names.empty()) {
      throw py::type_error("give the columns as a mapping or as keywords, not both");
    }
    const std::size_t width = formula_.Names().size();
    auto input = std::make_shared<ColumnsInput>(width);
    std::vector<std::size_t> given;
    // Has is asked before Read, so that a position enters `given` only when it has no column yet.
    auto take = [&](std::size_t i, py::handle column) {
      if (!input->Has(i)) given.push_back(i);
      input->Read(i, column, NameRepr(i));
    };
    if (!columns.is_none()) {
      if (!IsColumnsMapping(columns)) RaiseTypeError("columns", "a mapping", columns);
      // The mapping is asked for the formula's names only, so the other columns of a wide table
      // are never looked up or converted. An entry of None counts as no column.
      for (std::size_t i = 0; i < width; ++i) {
        const py::object column = Lookup(columns, i);
        if (!column.is_none()) take(i, column);
      }
    }
    for (const auto& [key, column] : names) take(KeywordPosition(key), column);
    // Without a column there is no number of rows to calculate. A formula without names, such as
    // "2+3", therefore always ends in an error here.
    if (given.empty()) {
      throw py::value_error("columns needs at least one column of the formula's names");
    }
    // Sorting makes the first given name of the formula the reference, whatever the order of the
    // keywords. For the names A and B, columns(B=[1, 2], A=[1, 2, 3]) gives the positions 1, 0,
    // sorted to 0, 1; `rows` is then 3, and the message names 'A' with length 3 before 'B' with
    // length 2.
    std::sort(given.begin(), given.end());
    const std::size_t rows = input->Rows(given.front());
    for (const std::size_t i : given) {
      if (input->Rows(i) != rows) {
        throw py::value_error("columns of different lengths: " + NameRepr(given.front()) +
                              " has length " + std::to_string(rows) + ", " + NameRepr(i) +
                              " has length " + std::to_string(input->Rows(i)));
      }
    }
    input->SetRows(rows);
    return CalculateColumns(formula_, std::move(input), threads, text_.kind);
  }

  // What pickle keeps: the text and the options, from which the formula is
  // compiled again.
  py::tuple State() const {
    // The order must stay that of kSignature, because FromState passes these items to the
    // constructor by position. A new option has to be added to both, and to the size FromState
    // expects.
    return py::make_tuple(TextObject(), precision_, DecimalObject(), ThousandsObject(),
                          comma_decimal_, max_work_);
  }
  static PyFormula FromState(const py::tuple& state) {
    // The constructor indexes its vector up to a[5] without a check, so another size has to be
    // refused first. As every slot is filled, no default applies, and the arguments are checked
    // again like those of a new Formula.
    if (state.size() != 6) throw py::value_error("not the state of a pickled Formula");
    PrepareThread();
    std::vector<py::object> arguments;
    for (const py::handle item : state)
      arguments.push_back(py::reinterpret_borrow<py::object>(item));
    return PyFormula(arguments);
  }

  // Written as a call that would make an equal Formula, with comma_decimal shown only when it is
  // on: for "A*2" and the defaults, Formula('A*2', precision=12, decimal='.', thousands=',',
  // max_work=0).
  std::string Repr() const {
    std::string out = "Formula(" + std::string(py::repr(TextObject()));
    out += ", precision=" + std::to_string(precision_);
    out += ", decimal=" + std::string(py::repr(DecimalObject()));
    out += ", thousands=" + std::string(py::repr(ThousandsObject()));
    if (comma_decimal_) out += ", comma_decimal=True";
    return out + ", max_work=" + std::to_string(max_work_) + ")";
  }

 private:
  // Called in the delegating constructor's argument, hence before any member is initialized; the
  // body of a constructor would be too late to prepare the thread.
  static std::vector<py::object> BindArguments(const py::args& args, const py::kwargs& keywords) {
    PrepareThread();  // before the text is compiled
    return Bind(kSignature, args, keywords);
  }

  static inline const Signature kSignature{
      "Formula()",
      {"text", "precision", "decimal", "thousands", "comma_decimal", "max_work"},
      1,
      1};

  py::str DecimalObject() const { return py::str(std::string(1, decimal_)); }
  // ' ' stands for no separator, given as ''.
  py::str ThousandsObject() const {
    return py::str(thousands_ == ' ' ? "" : std::string(1, thousands_));
  }

  static unsigned ThreadsFromPython(py::handle object) {
    const std::optional<std::int64_t> threads = WholeNumberFromPython(object, "threads");
    // Compared as 64-bit values, before the cast: -1 would otherwise wrap to a huge count, and
    // with a 32-bit unsigned 4294967296 would become 0, which means as many threads as the
    // processor runs.
    if (!threads || *threads < 0 || *threads > std::numeric_limits<unsigned>::max()) {
      throw py::value_error("threads: '" + std::string(py::str(object)) +
                            "' is not a number of threads (0: as many as the processor runs)");
    }
    return static_cast<unsigned>(*threads);
  }

  // A mapping, or what reads as one: keys() and [name] (a pandas DataFrame).
  static bool IsColumnsMapping(py::handle object) {
    return IsMapping(object) || (py::hasattr(object, "keys") && py::hasattr(object, "__getitem__"));
  }

  static bool IsMapping(py::handle object) {
    // Kept to the end of the process: a static py::object would be released
    // after the interpreter has gone.
    static const py::handle mapping =
        py::object(py::module_::import("collections.abc").attr("Mapping")).release();
    return PyDict_Check(object.ptr()) || py::isinstance(object, mapping);
  }

  std::string NameRepr(std::size_t i) const { return std::string(py::repr(names_[i])); }

  // The mapping's entry for the i-th name, or None: a plain dict is asked
  // for the name as str and as bytes, as evaluate reads a dict; another
  // mapping for the name in the type of the text.
  py::object Lookup(py::handle mapping, std::size_t i) const {
    const py::object name = names_[i];
    // Dict subclasses take this branch too, and PyDict_GetItemWithError does not call __missing__,
    // so a defaultdict makes no column here.
    if (PyDict_Check(mapping.ptr())) {
      PyObject* found = PyDict_GetItemWithError(mapping.ptr(), name.ptr());
      // Null means either absent or failed (a key's comparison can raise), so the second question
      // is put only when no error is pending. What is found is a borrowed reference, and the
      // returned object takes its own.
      if (found == nullptr && !PyErr_Occurred()) {
        const py::object other = TextToPython(
            formula_.Names()[i], text_.kind == TextKind::kStr ? TextKind::kBytes : TextKind::kStr);
        found = PyDict_GetItemWithError(mapping.ptr(), other.ptr());
      }
      if (PyErr_Occurred()) throw py::error_already_set();
      return found ? py::reinterpret_borrow<py::object>(found) : py::object(py::none());
    }
    try {
      return mapping[name];
    } catch (py::error_already_set& e) {
      // Only KeyError means that there is no such column; another exception from the mapping
      // reaches the caller.
      if (!e.matches(PyExc_KeyError)) throw;
      return py::none();
    }
  }

  // A linear search that compares bytes exactly: with the name "A", the key "a" is not found. The
  // result indexes names_ and a row alike.
  std::optional<std::size_t> Position(std::string_view name) const {
    const std::vector<std::string>& names = formula_.Names();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
  }

  // The position of a keyword among the names; TypeError for another.
  std::size_t KeywordPosition(py::handle key) const {
    const std::optional<std::size_t> position = Position(TextFromPython(key, "a keyword").bytes);
    if (!position) {
      std::string known;
      // With the names A and B, the keyword C gives "formula got an unexpected keyword argument
      // 'C' (its names: 'A', 'B')".
      for (std::size_t i = 0; i < names_.size(); ++i) known += (i ? ", " : "") + NameRepr(i);
      throw py::type_error("formula got an unexpected keyword argument " +
                           std::string(py::repr(key)) +
                           " (its names: " + (known.empty() ? "none" : known) + ")");
    }
    return *position;
  }

  // A callable or a mapping is asked for each name as the calculation needs
  // it, as in evaluate; the GIL is taken for each question.
  py::object CallLookup(py::object lookup, bool is_callable) {
    CallbackGate gate;
    const TextKind kind = text_.kind;
    // Captures `gate` and `lookup` by reference, which holds because the calculation ends before
    // this function returns. It is called without the GIL, so all work on Python objects belongs
    // inside gate.Call, where `key` and `found` are also released. An empty optional tells the
    // calculation that the name has no value.
    const Variables variables([&gate, &lookup, kind, is_callable](std::string_view name) {
      return gate.Call([&]() -> std::optional<Real> {
        const py::object key = TextToPython(name, kind);
        py::object found;
        // A KeyError means a missing name only when it comes from a mapping. One raised inside a
        // callable is treated as an error of that callable and passes on.
        if (is_callable) {
          found = lookup(key);
        } else {
          try {
            found = lookup[key];
          } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_KeyError)) throw;
            return std::nullopt;
          }
        }
        if (found.is_none()) return std::nullopt;
        return RealFromPython(found,
                              [&key] { return "the value of " + std::string(py::repr(key)); });
      });
    });
    Result outcome;
    {
      // As in Call, the watch has to be declared before the GIL is released, so that it ends with
      // the GIL held again.
      const InterruptWatch interrupts(gate, [] {});
      py::gil_scoped_release release;
      outcome = formula_.Evaluate(variables, WithText::kYes);
    }
    if (gate.Raised()) gate.Rethrow();
    py::object result = ResultToPython(outcome, text_.kind);
    RaiseKeptException(outcome, result);
    return result;
  }

  // Members are initialized in the order of declaration, not in that of the constructor's list.
  // formula_ is built from all those above it, and comma_decimal_ is read with thousands_, so
  // moving one of them down would pass on an uninitialized value.
  Text text_;
  int precision_;
  char decimal_;
  char thousands_;
  bool comma_decimal_;
  std::uint64_t max_work_;
  Formula formula_;
  py::tuple names_;
};

}  // namespace

// The constructor, __call__ and columns are bound with raw args and kwargs, so the class sorts out
// the arguments itself. This leaves `values` and `columns` free as keywords for formula names
// spelled that way, and lets an unknown keyword be answered with the list of names.
void RegisterFormula(py::module_& m) {
  py::class_<PyFormula>(
      m, "Formula",
      R"doc(Formula(text, *, precision=12, decimal='.', thousands=',', comma_decimal=False, max_work=0)
--

A text compiled once (tallix.compile), calculated with the values of its names
by a call, or over columns of values by columns(). A Formula does not change
when it is calculated: one may be used from many threads at once, and each
calculation releases the GIL unless a Python callable gives the values. It
pickles as its text and options, compiled again where it is unpickled (a
multiprocessing pool, a Dask cluster).)doc")
      .def(
          py::init<const py::args&, const py::kwargs&>(),
          R"doc(__init__(self, text, *, precision=12, decimal='.', thousands=',', comma_decimal=False, max_work=0)
--

The arguments of tallix.compile.)doc")
      .def_property_readonly("names", &PyFormula::Names,
                             "The names in the text, in order of first use, each once; in the "
                             "type of the text. In a text that is rewritten, each operand that "
                             "is no number ('1E' in '2*1E', 'A\u00e9' in 'A\u00e9*2').")
      .def_property_readonly("names_complete", &PyFormula::NamesComplete,
                             "Whether names holds every name the calculation can ask for; False "
                             "for a rewritten text that can make one as it goes ('A(2)' asks "
                             "for 'A2'), which only a mapping or a callable can answer.")
      .def_property_readonly("text", &PyFormula::TextObject, "The text, as it was given.")
      .def_property_readonly("compiled", &PyFormula::Compiled,
                             "Whether the text became a program; False for a text that is "
                             "calculated by rewriting it on every call (the results are the same).")
      .def("__call__", &PyFormula::Call,
           R"doc(__call__(values=None, /, **names)
--

Calculate with the values of the names, as keywords or as a mapping (of str
or bytes keys; its other keys are ignored), or with a callable name -> number
asked as evaluate asks it. A name without a value, or with None, is refused
(error 3). A keyword that is not one of the names raises TypeError. Returns
an EvaluateResult and raises the calculator's exceptions as evaluate does.)doc")
      .def("columns", &PyFormula::Columns,
           R"doc(columns(columns=None, /, *, threads=1, **names)
--

Calculate every row of equal-length columns of values at once, given as
keywords or as a mapping from name to column (a pandas DataFrame among
them), and return a ColumnsResult: the rows' values and statuses as arrays
(NumPy's when it is installed), and the whole EvaluateResult of any row by
its result(row). A column is a one-dimensional array of real numbers of any
dtype and stride (float64 is read in place), a pandas Series, or any
iterable of numbers (None refuses the name in that row). A name without a
column is refused in every row. A row that an exception ends has its status
(Status.EOVERFLOW, Status.EDIVBYZERO) and raises nothing. `threads` rows
are calculated at once (0: as many as the processor runs); the outcome does
not depend on it. Raises ValueError for columns of different lengths or
none at all, TypeError for a keyword that is not a name or a column that
holds no real numbers.

The rows are calculated with the GIL released.)doc")
      .def(py::pickle([](const PyFormula& f) { return f.State(); },
                      [](const py::tuple& state) { return PyFormula::FromState(state); }))
      .def("__repr__", &PyFormula::Repr);
}

}  // namespace tallix::python
