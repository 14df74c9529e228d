// The compiler of plain texts: the group pass and the flat reduction of the
// rules run once over the tokens, writing down each operation instead of
// computing it, unless both operands are constants and computing it
// reports nothing and raises nothing.
#include "component/plain_program.h"

#include <unordered_map>
#include <utility>

#include "component/text.h"

namespace tallix::detail {
namespace {

// The levels that operators of the flat text have, one bit each.
unsigned LevelsPresent(const PlainToken* tokens, std::size_t n) {
  unsigned levels = 0;
  for (std::size_t i = 1; i < n; ++i) levels |= 1u << PlainGroup::Level(tokens[i].op);
  return levels;
}

// What an operation's value is while compiling: a constant, or a register.
struct Value {
  bool constant = true;
  Real real{};
  std::uint32_t reg = 0;
};

// Puts what an operation leaves in place of its span into its left
// operand's token: the span starts after a sign that only the operator
// before it takes. While compiling, `begin` holds a register's number, and
// a name's index among the names.
void BecomeResult(PlainToken& left, const Value& v) {
  left.kind = PlainToken::Kind::kNumber;
  left.computed = true;
  left.overflows = false;
  left.own_minus = false;
  left.in_register = !v.constant;
  left.value = v.real;
  if (!v.constant) left.begin = v.reg;
  if (!left.sign_after_operator) left.sign = 0;
}

class Compiler {
 public:
  explicit Compiler(PlainProgram& program) : p_(program) {}

  bool Compile() {
    std::vector<PlainToken> tokens;
    if (!TokenizePlain(p_.text, tokens)) {
      // Sign runs are folded before anything else reads the text; a text
      // with one is not plain as it stands.
      if (!HasSignRun(p_.text)) return false;
      p_.text = FoldSignRuns(p_.text);
      if (!TokenizePlain(p_.text, tokens)) return false;
    }
    if (tokens.size() > PlainRef::kMaxIndex) return false;
    NameTokens(tokens);
    const std::size_t end = ReducePlainGroups(
        tokens, [this](PlainToken* t, std::size_t end, const PlainGroup& group, std::size_t close) {
          ReduceGroup(t, end, group, close);
          return true;  // while compiling, every group succeeds
        });
    if (end > 1) {
      const Value last = ReduceFlat(tokens.data(), end);
      Emit({.code = PlainInstruction::Code::kMessages, .dst = PlainInstruction::kWholeText});
      Emit({.code = PlainInstruction::Code::kValue, .a = Ref(last, false)});
    } else if (tokens.front().kind == PlainToken::Kind::kNumber) {
      Emit({.code = PlainInstruction::Code::kValue, .a = Operand(tokens.front(), false)});
    } else {
      // A lone name left by its groups is asked of the host as a whole.
      Emit({.code = PlainInstruction::Code::kLoneName, .a = Operand(tokens.front(), false)});
    }
    p_.registers = static_cast<std::uint32_t>(registers_used_);
    return true;
  }

 private:
  // Gives each name its index among the names, by first appearance, in
  // place of where it starts.
  void NameTokens(std::vector<PlainToken>& tokens) {
    std::unordered_map<std::string_view, std::uint32_t> index;
    for (PlainToken& t : tokens) {
      if (t.kind != PlainToken::Kind::kName) continue;
      const std::string_view name = PlainOperandText(p_.text, t);
      const auto [it, added] = index.emplace(name, static_cast<std::uint32_t>(p_.names.size()));
      if (added) p_.names.emplace_back(name);
      t.begin = it->second;
    }
  }

  void Emit(PlainInstruction in) {
    in.work = static_cast<std::uint32_t>(pending_work_);
    pending_work_ = 0;
    p_.code.push_back(in);
  }

  PlainRef Ref(const Value& v, bool negate) {
    if (!v.constant) return PlainRef(PlainRef::Kind::kRegister, v.reg, negate);
    return Constant(negate ? Negate(v.real) : v.real);
  }

  PlainRef Constant(Real r) {
    p_.constants.push_back(r);
    return PlainRef(PlainRef::Kind::kConstant, static_cast<std::uint32_t>(p_.constants.size() - 1),
                    false);
  }

  // How an operation reads the operand `t`: with the sign after the
  // operator before it, or not.
  PlainRef Operand(const PlainToken& t, bool with_sign_after_operator) {
    const bool negate = t.Negative(with_sign_after_operator);
    if (t.kind == PlainToken::Kind::kName) {
      return PlainRef(PlainRef::Kind::kName, t.begin, negate);
    }
    if (t.overflows) return PlainRef(PlainRef::Kind::kOverflow, 0, false);
    if (t.in_register) return PlainRef(PlainRef::Kind::kRegister, t.begin, negate);
    return Constant(negate ? Negate(t.value) : t.value);
  }

  // The constant an operand reads as, if it is one.
  std::optional<Real> ConstantOperand(const PlainToken& t, bool with_sign_after_operator) const {
    if (t.kind != PlainToken::Kind::kNumber || t.overflows || t.in_register) return std::nullopt;
    return t.Negative(with_sign_after_operator) ? Negate(t.value) : t.value;
  }

  std::uint32_t NewRegister() {
    if (!free_.empty()) {
      const std::uint32_t r = free_.back();
      free_.pop_back();
      return r;
    }
    return static_cast<std::uint32_t>(registers_used_++);
  }

  void Release(PlainRef ref) {
    if (ref.kind() == PlainRef::Kind::kRegister) free_.push_back(ref.index());
  }

  // One operation of the flat reduction, folded when it can be.
  Value Operate(const PlainToken& left, char op, const PlainToken& right) {
    const std::optional<Real> a = ConstantOperand(left, false);
    const std::optional<Real> b = ConstantOperand(right, true);
    if (a && b) {
      Real result;
      bool clean = false;
      try {
        clean = Compute(*a, static_cast<unsigned char>(op), *b, result) == OpStatus::kOk;
      } catch (const Exception&) {
      }
      if (clean) {
        ++pending_work_;  // the operation's own count
        return Value{.constant = true, .real = result};
      }
    }
    const PlainRef ra = Operand(left, false);
    const PlainRef rb = Operand(right, true);
    Release(ra);
    Release(rb);
    const std::uint32_t dst = NewRegister();
    Emit({.code = PlainInstruction::Code::kOperate, .op = op, .a = ra, .b = rb, .dst = dst});
    return Value{.constant = false, .reg = dst};
  }

  // The flat reduction of tokens[0, n): the operators level by level, left
  // to right. tokens[i].op stands between tokens[i - 1] and tokens[i].
  Value ReduceFlat(PlainToken* tokens, std::size_t n) {
    Value last;
    const unsigned levels = LevelsPresent(tokens, n);
    for (int level = kHighestLevel; level >= 1; --level) {
      if ((levels & (1u << level)) == 0) continue;
      std::size_t kept = 1;
      for (std::size_t i = 1; i < n; ++i) {
        const PlainToken& right = tokens[i];
        if (PlainGroup::Level(right.op) != level) {
          tokens[kept++] = right;
          continue;
        }
        PlainToken& left = tokens[kept - 1];
        last = Operate(left, right.op, right);
        BecomeResult(left, last);
      }
      n = kept;
    }
    return last;
  }

  void ReduceGroup(PlainToken* tokens, std::size_t end, const PlainGroup& group,
                   std::size_t close) {
    ++pending_work_;  // the group reached
    const std::size_t start = group.start;
    if (end - start == 1) {
      // Nothing to calculate: a number stays as it is, after its first
      // reading; a name stays in the text.
      if (tokens[start].kind == PlainToken::Kind::kNumber && tokens[start].overflows) {
        Emit({.code = PlainInstruction::Code::kRead, .a = Operand(tokens[start], false)});
      }
    } else {
      const Value value = ReduceFlat(tokens + start, end - start);
      Emit({.code = PlainInstruction::Code::kMessages, .dst = static_cast<std::uint32_t>(close)});
      BecomeResult(tokens[start], value);  // its first token, so no sign after an operator
    }
    TakeGroupSigns(tokens[start], group);
  }

  PlainProgram& p_;
  std::size_t pending_work_ = 0;
  std::size_t registers_used_ = 0;
  std::vector<std::uint32_t> free_;
};

}  // namespace

void TakeGroupSigns(PlainToken& t, const PlainGroup& open) {
  const bool negative = t.Negative(false);
  t.own_minus = negative;
  if (t.kind == PlainToken::Kind::kNumber && t.computed && !t.in_register && !t.value.IsZero()) {
    // A computed value shows its own sign as its number's; only a zero,
    // written "0", shows it apart. A value known only when the program
    // runs keeps the sign apart: negating it then gives the same bits.
    if (negative) t.value = Negate(t.value);
    t.own_minus = false;
  }
  t.sign = open.sign;
  t.sign_after_operator = open.sign_after_operator;
  t.op = open.op;
  t.implicit = open.implicit;
}

std::optional<PlainProgram> CompilePlain(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  PlainProgram program;
  program.text.assign(text);
  if (!Compiler(program).Compile()) return std::nullopt;
  program.code.shrink_to_fit();
  program.constants.shrink_to_fit();
  return program;
}

}  // namespace tallix::detail
