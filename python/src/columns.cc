#include "python/src/columns.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "python/src/callbacks.h"
#include "python/src/evaluate_result.h"
#include "python/src/interrupt_watch.h"

namespace tallix::python {
namespace {

// The type letter of a buffer format in the machine's own byte order ("d",
// "@d", "=d", and "<d" on a little-endian machine), or 0 for another format.
char NativeType(std::string_view format) {
  if (!format.empty() &&
      (format[0] == '@' || format[0] == '=' || (PY_LITTLE_ENDIAN && format[0] == '<'))) {
    format.remove_prefix(1);
  }
  return format.size() == 1 ? format[0] : 0;
}

template <typename T>
void Convert(const unsigned char* at, std::ptrdiff_t stride, std::span<double> out) {
  for (double& d : out) {
    T item;
    std::memcpy(&item, at, sizeof item);
    d = static_cast<double>(item);
    at += stride;
  }
}

// Converts `rows` items of a buffer of whole numbers of `size` bytes, as
// float() of each gives it (the nearest double); false for another size.
template <typename Signed, typename Unsigned>
bool ConvertWhole(bool is_signed, std::size_t size, const unsigned char* at, std::ptrdiff_t stride,
                  std::span<double> out) {
  if (size != sizeof(Signed)) return false;
  if (is_signed) {
    Convert<Signed>(at, stride, out);
  } else {
    Convert<Unsigned>(at, stride, out);
  }
  return true;
}

// pandas.NA when pandas has been imported (a missing value of its nullable
// columns), else None.
py::object PandasMissing() {
  PyObject* pandas = PyImport_GetModule(py::str("pandas").ptr());
  if (pandas == nullptr) {
    if (PyErr_Occurred()) throw py::error_already_set();
    return py::none();
  }
  const py::object module = py::reinterpret_steal<py::object>(pandas);
  return py::getattr(module, "NA", py::none());
}

// numpy, or None where it cannot be imported; asked once.
py::handle NumPy() {
  static const py::handle numpy = [] {
    try {
      return py::module_::import("numpy").release();
    } catch (py::error_already_set& e) {
      if (!e.matches(PyExc_ImportError)) throw;
      return py::none().release();
    }
  }();
  return numpy;
}

}  // namespace

void ColumnsInput::Read(std::size_t i, py::handle object, const std::string& name) {
  if (PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr())) {
    RaiseTypeError("column " + name, "an iterable of numbers", object);
  }
  NameColumn column;
  if (!ReadBuffer(column, object, name)) {
    const py::handle numpy = NumPy();
    if (!PyObject_CheckBuffer(object.ptr()) && py::hasattr(object, "__array__") &&
        !numpy.is_none()) {
      const py::object array = numpy.attr("asarray")(object);
      if (!ReadBuffer(column, array, name)) ReadItems(column, array, name);
    } else {
      ReadItems(column, object, name);
    }
  }
  by_name_[i] = std::move(column);
}

bool ColumnsInput::ReadBuffer(NameColumn& column, py::handle object, const std::string& name) {
  if (!PyObject_CheckBuffer(object.ptr())) return false;
  py::buffer_info view = py::reinterpret_borrow<py::buffer>(object).request();
  if (view.ndim != 1) {
    throw py::value_error("column " + name + " must be one-dimensional, not " +
                          std::to_string(view.ndim) + "-dimensional");
  }
  const auto* at = static_cast<const unsigned char*>(view.ptr);
  const std::ptrdiff_t stride = view.strides[0];
  const auto rows = static_cast<std::size_t>(view.shape[0]);
  const auto size = static_cast<std::size_t>(view.itemsize);
  const char type = NativeType(view.format);
  column.rows = rows;
  if (type == 'd' && size == sizeof(double)) {
    column.first = at;
    column.stride = stride;
    views_.push_back(std::move(view));
    return true;
  }
  std::vector<double> values(rows);
  const bool is_signed = type >= 'a' && type <= 'z';
  bool converted = true;
  switch (type) {
    case 'f':
      converted = size == sizeof(float);
      if (converted) Convert<float>(at, stride, values);
      break;
    case '?':
      converted = size == 1;
      if (converted) Convert<bool>(at, stride, values);
      break;
    case 'b':
    case 'B':
    case 'h':
    case 'H':
    case 'i':
    case 'I':  // clang-format off
    case 'l': case 'L': case 'q': case 'Q': case 'n': case 'N':  // clang-format on
      converted = ConvertWhole<std::int8_t, std::uint8_t>(is_signed, size, at, stride, values) ||
                  ConvertWhole<std::int16_t, std::uint16_t>(is_signed, size, at, stride, values) ||
                  ConvertWhole<std::int32_t, std::uint32_t>(is_signed, size, at, stride, values) ||
                  ConvertWhole<std::int64_t, std::uint64_t>(is_signed, size, at, stride, values);
      break;
    default:
      // Complex numbers, float16, long double, objects, other byte orders:
      // item by item, where each item says what it is.
      converted = false;
  }
  if (!converted) return false;
  column.owned = std::move(values);
  column.first = reinterpret_cast<const unsigned char*>(column.owned.data());
  column.stride = sizeof(double);
  return true;
}

void ColumnsInput::ReadItems(NameColumn& column, py::handle object, const std::string& name) {
  const py::object items = py::reinterpret_steal<py::object>(
      PySequence_Fast(object.ptr(), "a column must be an iterable of numbers"));
  if (!items) {
    // What an iterator raises goes on; a TypeError says which column.
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
    PyErr_Clear();
    RaiseTypeError("column " + name, "an iterable of numbers", object);
  }
  const auto rows = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
  PyObject** item = PySequence_Fast_ITEMS(items.ptr());
  const py::object missing = PandasMissing();
  column.rows = rows;
  column.owned.resize(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const Value value = item[r] == missing.ptr() ? Value() : ValueFromPython(item[r], [&] {
      return "column " + name + " row " + std::to_string(r);
    });
    if (const double* d = std::get_if<double>(&value)) {
      column.owned[r] = *d;
    } else if (const Real* real = std::get_if<Real>(&value)) {
      // A Real's double is exact and is stored back as the same Real.
      column.owned[r] = real->ToDouble();
    } else {
      if (column.known.empty()) column.known.assign(rows, 1);
      column.known[r] = 0;
    }
  }
  column.first = reinterpret_cast<const unsigned char*>(column.owned.data());
  column.stride = sizeof(double);
}

void ColumnsInput::SetRows(std::size_t rows) {
  rows_ = rows;
  if (std::any_of(by_name_.begin(), by_name_.end(), [](const auto& c) { return !c; })) {
    refused_.assign(rows, 0);
  }
}

std::vector<Column> ColumnsInput::Slice(std::size_t begin, std::size_t count) const {
  std::vector<Column> columns;
  columns.reserve(by_name_.size());
  for (const std::optional<NameColumn>& c : by_name_) {
    if (!c) {
      columns.push_back(Column(0.0).WithKnown(std::span(refused_).subspan(begin, count)));
      continue;
    }
    const Column values = Column::Strided(
        reinterpret_cast<const double*>(c->first + static_cast<std::ptrdiff_t>(begin) * c->stride),
        count, c->stride);
    columns.push_back(
        c->known.empty() ? values : values.WithKnown(std::span(c->known).subspan(begin, count)));
  }
  return columns;
}

std::vector<Value> ColumnsInput::Row(std::size_t r) const {
  std::vector<Value> row(by_name_.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::optional<NameColumn>& c = by_name_[i];
    if (!c || (!c->known.empty() && c->known[r] == 0)) continue;
    double d;
    std::memcpy(&d, c->first + static_cast<std::ptrdiff_t>(r) * c->stride, sizeof d);
    row[i] = d;
  }
  return row;
}

namespace {

// The outcome of Formula.columns: a value and a status per row, and the
// whole EvaluateResult of any row on request, calculated again from the
// columns it keeps.
class ColumnsResult {
 public:
  ColumnsResult(py::object values, py::object statuses, std::size_t failed, Formula formula,
                std::shared_ptr<const ColumnsInput> input, TextKind kind)
      : values_(std::move(values)),
        statuses_(std::move(statuses)),
        failed_(failed),
        formula_(std::move(formula)),
        input_(std::move(input)),
        kind_(kind) {}

  py::object Values() const { return values_; }
  py::object Statuses() const { return statuses_; }
  std::size_t Failed() const { return failed_; }
  std::size_t Rows() const { return input_->rows(); }

  // result(row): negative rows count from the end, as in a sequence.
  py::object Result(py::handle row_object) const {
    const std::optional<std::int64_t> asked = WholeNumberFromPython(row_object, "row");
    const auto rows = static_cast<std::int64_t>(Rows());
    std::int64_t row = asked.value_or(rows);
    if (row < 0) row += rows;
    if (!asked || row < 0 || row >= rows) {
      throw py::index_error("row " + std::string(py::str(row_object)) + " is not one of the " +
                            std::to_string(rows) + " rows");
    }
    const std::vector<Value> values = input_->Row(static_cast<std::size_t>(row));
    tallix::Result outcome;
    {
      py::gil_scoped_release release;
      std::vector<Real> reals;
      outcome = EvaluateRow(formula_, values, {}, reals);
    }
    return ResultToPython(outcome, kind_);
  }

  std::string Repr() const {
    return "ColumnsResult(rows=" + std::to_string(Rows()) + ", failed=" + std::to_string(failed_) +
           ")";
  }

 private:
  py::object values_;
  py::object statuses_;
  std::size_t failed_;
  Formula formula_;
  std::shared_ptr<const ColumnsInput> input_;
  TextKind kind_;
};

// An array of `rows` items of the buffer type `type` ('d' or 'B'), NumPy's
// or array.array's, with its writable buffer.
std::pair<py::object, py::buffer_info> NewArray(std::size_t rows, const char* type) {
  const py::handle numpy = NumPy();
  py::object array;
  if (!numpy.is_none()) {
    array = numpy.attr("empty")(rows, py::arg("dtype") = type[0] == 'd' ? "float64" : "uint8");
  } else {
    const py::object one = py::module_::import("array").attr("array")(type, py::make_tuple(0));
    array = one * py::int_(rows);
  }
  py::buffer_info view = py::reinterpret_borrow<py::buffer>(array).request(true);
  return {std::move(array), std::move(view)};
}

// The first share of rows is small, so that a slow formula reaches a
// turn of the Ctrl-C watch soon; each later share is what the rows so far
// say takes about kShareTime, so that a fast formula's rows go in two or
// three calls and the threads are started as seldom.
constexpr std::size_t kFirstShareRows = 1024;
constexpr std::chrono::milliseconds kShareTime{30};

}  // namespace

py::object CalculateColumns(const Formula& formula, std::shared_ptr<const ColumnsInput> input,
                            unsigned threads, TextKind kind) {
  const std::size_t rows = input->rows();
  auto [values, values_view] = NewArray(rows, "d");
  auto [statuses, statuses_view] = NewArray(rows, "B");
  const std::span<double> out(static_cast<double*>(values_view.ptr), rows);
  // NumPy's and array's memory holds no objects: its bytes may be Statuses.
  const std::span<Status> status_out(static_cast<Status*>(statuses_view.ptr), rows);
  std::size_t failed = 0;
  CallbackGate gate;
  {
    std::atomic<bool> interrupted{false};
    const InterruptWatch interrupts(gate, [&interrupted] { interrupted.store(true); });
    py::gil_scoped_release release;
    const ColumnOptions options{.threads = threads};
    std::size_t share = std::max<std::size_t>(1, threads) * kFirstShareRows;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t begin = 0; begin < rows && !interrupted.load();) {
      const std::size_t count = std::min(share, rows - begin);
      failed += formula.Columns(input->Slice(begin, count), out.subspan(begin, count),
                                status_out.subspan(begin, count), options);
      begin += count;
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
      const double per_row = spent.count() / static_cast<double>(begin);
      share = per_row > 0 ? static_cast<std::size_t>(
                                std::chrono::duration<double>(kShareTime).count() / per_row) +
                                1
                          : rows;
    }
  }
  if (gate.Raised()) gate.Rethrow();
  // Without callbacks, only a failed allocation ends a row so.
  if (failed != 0 && std::find(status_out.begin(), status_out.end(), Status::kOtherException) !=
                         status_out.end()) {
    throw std::bad_alloc();
  }
  return py::cast(ColumnsResult(std::move(values), std::move(statuses), failed, formula,
                                std::move(input), kind));
}

void RegisterColumnsResult(py::module_& m) {
  py::class_<ColumnsResult>(m, "ColumnsResult", R"doc(The outcome of Formula.columns.

values    the value of each row (0.0 where it failed): a NumPy float64
          array, or an array('d') without NumPy
statuses  how each row ended, a tallix.Status number (0: calculated): a
          NumPy uint8 array, or an array('B')
failed    how many rows failed
result(row) gives the whole EvaluateResult of one row.)doc")
      .def_property_readonly("values", &ColumnsResult::Values,
                             "The value of each row, 0.0 where it failed.")
      .def_property_readonly("statuses", &ColumnsResult::Statuses,
                             "How each row ended, as a tallix.Status number (0: calculated).")
      .def_property_readonly("failed", &ColumnsResult::Failed, "How many rows failed.")
      .def("__len__", &ColumnsResult::Rows)
      .def("result", &ColumnsResult::Result, R"doc(result(row, /)
--

The whole EvaluateResult of one row (negative rows count from the end), as a
call of the formula with that row's values gives it; for a row that an
exception ended (Status.EOVERFLOW, Status.EDIVBYZERO), the result the
exception holds. Calculated again from the columns as the ColumnsResult keeps
them: a float64 array as the array itself (a change to it shows here), any
other column as its values were read.)doc")
      .def("__repr__", &ColumnsResult::Repr);
}

}  // namespace tallix::python
