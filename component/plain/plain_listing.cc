// A compiled program written out, an instruction a line.
#include "component/plain/plain_listing.h"

#include <cstdio>
#include <string>

namespace tallix::detail {
namespace {

// 17 significant digits name every double; a whole number shows as itself.
std::string Number(double value) {
  // The longest "%.17g" output is 24 characters, as in -1.7976931348623157e+308, so with the
  // terminator it fits and `length` never passes the buffer.
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return std::string(buffer, static_cast<std::size_t>(length));
}

// `at_hand` changes only how a register is shown. The compiler folds a constant's sign into its
// value, so the minus of "-3" comes from Number, not from negate().
std::string Operand(const PlainProgram& p, PlainRef ref, bool at_hand) {
  std::string out = ref.negate() ? "-" : "";
  switch (ref.kind()) {
    case PlainRef::Kind::kConstant:
      return out + Number(p.constants[ref.index()]);
    case PlainRef::Kind::kRegister: {
      const std::string reg = "r" + std::to_string(ref.index());
      return out + (at_hand ? "[" + reg + "]" : reg);
    }
    case PlainRef::Kind::kName:
      return out + p.names[ref.index()];
    case PlainRef::Kind::kOverflow:
      return out + "overflow";
  }
  return out;
}

std::string Line(const PlainProgram& p, const PlainInstruction& in) {
  using Code = PlainInstruction::Code;
  switch (in.code) {
    case Code::kOperate:
      return "r" + std::to_string(in.result_register()) + " = " + Operand(p, in.a, in.a_last) +
             in.op + Operand(p, in.b, in.b_last);
    // The compiler sets a_last only on a kOperate, so here and below a register shows without
    // brackets, even right after it was written.
    case Code::kRead:
      return "read " + Operand(p, in.a, false);
    case Code::kMessages:
      return "messages";
    case Code::kWork:
      return "work " + std::to_string(in.work_units());
    case Code::kValue:
      return "value " + Operand(p, in.a, false);
    case Code::kLoneName:
      return "lone " + Operand(p, in.a, false);
  }
  // Reached only by a code outside the enum; with no default case, compilers can warn when a new
  // code is left out.
  return "?";
}

}  // namespace

std::string PlainListing(const PlainProgram& program) {
  std::string out;
  for (const PlainInstruction& in : program.code) {
    // A kWork carries its units in its own word and leaves `work` 0, so it gets no prefix.
    if (in.work != 0) out += "+" + std::to_string(in.work) + " ";
    out += Line(program, in);
    if (in.code == PlainInstruction::Code::kOperate) {
      if (in.counted) out += " counted";
      if (in.ends_flat) out += " ends";
    }
    out += '\n';
  }
  // Tests presence, not value: a program folded to 0 still lists "constant 0".
  if (program.constant) out += "constant " + Number(program.constant->ToDouble()) + '\n';
  return out;
}

}  // namespace tallix::detail
