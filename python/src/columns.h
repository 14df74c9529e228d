#ifndef PYTHON_SRC_COLUMNS_H_
#define PYTHON_SRC_COLUMNS_H_

// Formula.columns: the columns read from Python, in place wherever a buffer
// of doubles allows it; the rows calculated by Formula::Columns with the GIL
// released; the outcome as arrays (NumPy's when NumPy can be imported,
// array.array's otherwise) in a ColumnsResult.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "python/src/conversions.h"
#include "python/src/row_values.h"
#include "tallix/formula.h"

namespace tallix::python {

namespace py = pybind11;

// The columns of one call, by the position of their names, and the Python
// buffers read in place, held until the result that reads them again goes.
// Made and destroyed with the GIL held; read without it.
class ColumnsInput {
 public:
  explicit ColumnsInput(std::size_t names) : by_name_(names) {}

  // Reads `object` as the column of name i, which messages call `name`: a
  // one-dimensional buffer of doubles in place (any stride), of another
  // real type (ints, float32, bool) converted once, an object with
  // __array__ (a pandas Series) through numpy.asarray, and any other
  // iterable item by item (None, and pandas.NA, refuse the name in that
  // row). Raises TypeError for what is no column of numbers or holds a
  // complex number, ValueError for an array of more dimensions.
  void Read(std::size_t i, py::handle object, const std::string& name);

  bool Has(std::size_t i) const { return by_name_[i].has_value(); }
  std::size_t Rows(std::size_t i) const { return by_name_[i]->rows; }

  // Sets the rows of the call; every column read has them.
  void SetRows(std::size_t rows);
  std::size_t rows() const { return rows_; }

  // Rows [begin, begin + count) of every name, as Formula::Columns takes
  // them; a name without a column is refused in every row.
  std::vector<Column> Slice(std::size_t begin, std::size_t count) const;
  // Row r as the values of one call.
  std::vector<Value> Row(std::size_t r) const;

 private:
  // One name's values as doubles, read in place or converted once.
  struct NameColumn {
    const unsigned char* first = nullptr;  // row 0's double
    std::ptrdiff_t stride = 0;
    std::size_t rows = 0;
    std::vector<double> owned;
    std::vector<std::uint8_t> known;  // a flag per row; empty: every row known
  };

  bool ReadBuffer(NameColumn& column, py::handle object, const std::string& name);
  void ReadItems(NameColumn& column, py::handle object, const std::string& name);

  std::vector<std::optional<NameColumn>> by_name_;
  std::vector<py::buffer_info> views_;
  std::vector<std::uint8_t> refused_;  // a 0 per row, for the names without a column
  std::size_t rows_ = 0;
};

// Calculates `formula` over the rows of `input` on `threads` threads (0: as
// many as the hardware runs) and returns the ColumnsResult. Raises
// KeyboardInterrupt for a Ctrl-C on the main thread (the rows stop within a
// few tens of milliseconds), MemoryError when memory runs out.
py::object CalculateColumns(const Formula& formula, std::shared_ptr<const ColumnsInput> input,
                            unsigned threads, TextKind kind);

void RegisterColumnsResult(py::module_& m);

}  // namespace tallix::python

#endif  // PYTHON_SRC_COLUMNS_H_
