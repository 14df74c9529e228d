// The compiler of plain texts: the group pass and the flat reduction of the
// rules run once over the tokens, writing down each operation instead of
// computing it, unless both operands are constants and computing it
// reports nothing and raises nothing.
#include "component/plain/plain_program.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

#include "component/rules/flat_order.h"
#include "component/rules/free_aside.h"
#include "component/rules/operator_table.h"
#include "component/rules/signs.h"
#include "component/rules/stop_check.h"
#include "component/rules/text.h"
#include "component/rules/trailing_point.h"

namespace tallix::detail {
namespace {

// Puts what an operation leaves in place of its span into its left
// operand's token: the span starts after a sign that only the operator
// before it takes. While compiling, `place` holds a register's number, a
// value's index among the values, and a name's index among the names.
void BecomeResult(PlainToken& left, bool in_register, std::uint32_t reg_or_value) {
  left.kind = PlainToken::Kind::kNumber;
  left.computed = true;
  left.overflows = false;
  left.own_minus = false;
  left.in_register = in_register;
  left.place = reg_or_value;
  if (!left.sign_after_operator) left.sign = 0;
}

// What a group leaves for the text around it, `t` being its value or the
// first token of its inside: the signs that lead it combine into its own
// sign, and the sign before the '(' stands before it.
void TakeGroupSigns(PlainToken& t, const PlainGroupHead& open, PlainCompileNotes& notes,
                    const std::vector<double>& values) {
  // The leading signs of a token. The token is a number or a name, which
  // carries them.
  struct TokenSigns {
    PlainToken& t;
    PlainCompileNotes& notes;
    const std::vector<double>& values;
    static bool Carrier(Unit& u) {
      u = static_cast<Unit>('0');
      return true;
    }
    // The typed sign, unless an operator before the token takes it, then
    // the own sign.
    int next = 0;
    bool NextSign(Unit& u) {
      if (next == 0) {
        ++next;
        if (t.sign != 0 && !t.sign_after_operator) {
          u = static_cast<Unit>(t.sign);
          return true;
        }
      }
      if (next == 1) {
        ++next;
        if (t.own_minus) {
          u = kOwnMinus;
          return true;
        }
      }
      return false;
    }
    void SetOwnSign(bool minus) {
      t.own_minus = minus;
      if (t.kind == PlainToken::Kind::kNumber && t.computed && !t.in_register &&
          values[t.place] != 0) {
        // A computed value shows its own sign as its number's; only a zero,
        // written "0", shows it apart. A value known only when the program
        // runs keeps the sign apart: negating it then gives the same bits.
        if (minus) t.place = notes.ValueIndex(Negate(values[t.place]));
        t.own_minus = false;
      }
    }
  } view{t, notes, values};
  CombineLeadingSignsIn(view);
  t.sign = open.sign;
  t.sign_after_operator = open.sign_after_operator;
  t.op = open.op;
  t.implicit = open.implicit;
}

// What compiling reuses from one text to the next on a thread, up to
// kKeptBytesPerThread.
struct CompileWorkspace {
  std::vector<PlainToken> tokens;
  std::vector<PlainGroupHead> groups;
  std::vector<std::uint32_t> free_registers;
  std::vector<std::uint32_t> value_table;  // PlainCompileNotes
  std::vector<std::uint32_t> constant_use;

  // Called after every text, which almost always leaves all in place:
  // within kKept items a vector, the workspace holds at most
  // 2,048 * (8 + 8 + 4) bytes = 40 KB and keeps all without adding it up.
  // A text of up to kShortText characters is not looked at after one that
  // left room for it: see kShortGrowthBytes.
  [[gnu::always_inline]] void Trim(std::size_t text_size) {
    if (text_size <= kShortText && room_for_short_) return;
    if (tokens.capacity() <= kKept && groups.capacity() <= kKept &&
        free_registers.capacity() + value_table.capacity() + constant_use.capacity() <= kKept) {
      room_for_short_ = true;
      return;
    }
    Release();
  }
  static constexpr std::size_t kKept = 2048;
  static_assert(kKept * (sizeof(PlainToken) + sizeof(PlainGroupHead) + sizeof(std::uint32_t)) <=
                kKeptBytesPerThread);

  // The most a text of up to kShortText characters makes the workspace take
  // beyond what it held: a vector only grows, each to a bound of its own
  // whatever it held: tokens to one a character and one (reserved), groups
  // and freed registers to twice one a character (doubling), the table of
  // values to the power of two of 4 slots a value, the values being at most
  // 4 a character and one (a number, a folded result and two negated
  // operands each), and a use noted for each value. After a look that
  // leaves kShortGrowthBytes free, any run of short texts keeps the
  // workspace within kKeptBytesPerThread without a look.
  static constexpr std::size_t kShortText = 64;
  static constexpr std::size_t kShortGrowthBytes =
      (kShortText + 1) * sizeof(PlainToken) + 2 * kShortText * sizeof(PlainGroupHead) +
      (2 * kShortText + std::bit_ceil(4 * (4 * kShortText + 1)) + 4 * kShortText + 1) *
          sizeof(std::uint32_t);
  static_assert(kKept * (sizeof(PlainToken) + sizeof(PlainGroupHead) + sizeof(std::uint32_t)) +
                    kShortGrowthBytes <=
                kKeptBytesPerThread);
  bool room_for_short_ = false;

  // What a long text needed is given back, past kFreeAsideBytes aside.
  [[gnu::noinline]] void Release() {
    const std::size_t bytes =
        tokens.capacity() * sizeof(PlainToken) + groups.capacity() * sizeof(PlainGroupHead) +
        (free_registers.capacity() + value_table.capacity() + constant_use.capacity()) *
            sizeof(std::uint32_t);
    if (bytes <= kKeptBytesPerThread) {
      room_for_short_ = bytes + kShortGrowthBytes <= kKeptBytesPerThread;
      return;
    }
    FreeAside(std::exchange(*this, CompileWorkspace{}), bytes);
    room_for_short_ = true;
  }
};

class Compiler {
 public:
  Compiler(PlainProgram& program, CompileWorkspace& workspace)
      : p_(program),
        ws_(workspace),
        free_(workspace.free_registers),
        notes_(program.names, program.constants, workspace.value_table) {
    free_.clear();
  }

  bool Compile() {
    const std::string_view text = p_.text;
    // Token and register indices reach PlainRef::kMaxIndex; a text has at
    // most a token a character.
    if (text.size() >= PlainRef::kMaxIndex) return false;
    // At most an instruction for each operator and group, and one more,
    // fewer than a character each: the room is reserved, and only what the
    // instructions take is touched.
    [[maybe_unused]] const std::size_t at_most = text.size() + 1;
    p_.code.reserve(at_most);
    // The tokens are reduced as they are read: a group's go when its ')'
    // comes, so that only those of the open groups are held.
    std::vector<PlainToken>& tokens = ws_.tokens;
    tokens.reserve(text.size() + 1);
    auto reduce = [this](PlainToken* t, std::size_t end, const PlainGroupHead& group) {
      ReduceGroup(t, end, group);
      return true;  // while compiling, every group succeeds
    };
    PlainGroupPass<PlainGroupHead, decltype(reduce)> pass(tokens, ws_.groups, reduce);
    if (!ReadPlainTokens(
            text, [&pass](const PlainToken& t) __attribute__((always_inline)) { pass.Take(t); },
            &notes_)) {
      return false;
    }
    const std::size_t end = tokens.size();
    if (end > 1) {
      UnnotedOnLastLevel(tokens.data(), end);
      ReduceFlat(tokens.data(), end);
      EndFlat();
      Emit(PlainInstruction::Code::kValue, Operand(tokens.front(), false));
    } else if (tokens.front().kind == PlainToken::Kind::kNumber) {
      Emit(PlainInstruction::Code::kValue, Operand(tokens.front(), false));
    } else {
      // A lone name left by its groups is asked of the host as a whole.
      Emit(PlainInstruction::Code::kLoneName, Operand(tokens.front(), false));
    }
    // The bound held: no instruction was written past the storage reserved.
    assert(p_.code.size() <= at_most);
    p_.registers = static_cast<std::uint32_t>(registers_used_);
    DropUnusedConstants();
    // Every operation written takes a register: with none, and no number
    // read that raises, running the program computes nothing.
    const PlainInstruction& last = p_.code.back();
    if (registers_used_ == 0 && !reads_ && last.code == PlainInstruction::Code::kValue &&
        last.a.kind() == PlainRef::Kind::kConstant) {
      p_.constant = FromRealDouble(p_.constants[last.a.index()]);
    }
    return true;
  }

 private:
  // Writes an instruction where it stays, whole: its fields are put
  // together in registers and stored at once, where field by field each
  // narrow one would read and write its byte again. Inlined, as Operand
  // is: called for every operation written, a call costs more than the
  // work.
  [[gnu::always_inline]] void Emit(PlainInstruction::Code code, PlainRef a = {}, char op = 0,
                                   PlainRef b = {}, std::uint32_t result_register = 0,
                                   bool counted = false) {
    if (pending_work_ + counted > PlainInstruction::kMaxWork) {
      p_.code.push_back(PlainInstruction::Work(static_cast<std::uint32_t>(pending_work_)));
      pending_work_ = 0;
    }
    const bool operate = code == PlainInstruction::Code::kOperate;
    const auto is_last = [&](PlainRef r) {
      return operate && r.kind() == PlainRef::Kind::kRegister && r.index() == last_register_;
    };
    p_.code.emplace_back() = PlainInstruction(
        code,
        {.a_last = is_last(a),
         .b_last = is_last(b),
         .counted = counted,
         .no_overflow =
             a.kind() != PlainRef::Kind::kOverflow && b.kind() != PlainRef::Kind::kOverflow},
        op, static_cast<std::uint16_t>(pending_work_ + counted), a, b, result_register);
    if (operate) last_register_ = result_register;
    pending_work_ = 0;
  }

  // The end of a flat reduction: the operation just written ends it, or,
  // when work was counted since or no operation was written, a kMessages.
  [[gnu::always_inline]] void EndFlat() {
    if (pending_work_ == 0 && p_.code.size() > flat_begin_ &&
        p_.code.back().code == PlainInstruction::Code::kOperate) {
      p_.code.back().ends_flat = true;
    } else {
      Emit(PlainInstruction::Code::kMessages);
    }
  }

  [[gnu::always_inline]] PlainRef Constant(double value) {
    return PlainRef(PlainRef::Kind::kConstant, notes_.ValueIndex(value), false);
  }

  // The values of the numbers read and of the operations folded are the
  // constants while compiling; those that no instruction reads (an operand
  // of a folded operation) are dropped, the rest keep their order. Up to
  // kKeptConstants stay whatever they are (2 KB at most): looking costs a
  // short text more than they take.
  void DropUnusedConstants() {
    std::vector<double>& constants = p_.constants;
    if (constants.size() <= kKeptConstants) return;
    std::vector<std::uint32_t>& use = ws_.constant_use;
    use.assign(constants.size(), 0);
    // What an instruction reads: a and b of a kOperate, a of a kValue.
    const auto reads_a = [](const PlainInstruction& in) {
      return in.code == PlainInstruction::Code::kOperate ||
             in.code == PlainInstruction::Code::kValue;
    };
    const auto reads_b = [](const PlainInstruction& in) {
      return in.code == PlainInstruction::Code::kOperate;
    };
    for (const PlainInstruction& in : p_.code) {
      if (reads_a(in) && in.a.kind() == PlainRef::Kind::kConstant) use[in.a.index()] = 1;
      if (reads_b(in) && in.b.kind() == PlainRef::Kind::kConstant) use[in.b.index()] = 1;
    }
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < constants.size(); ++i) {
      if (use[i] == 0) continue;
      use[i] = kept;
      constants[kept++] = constants[i];
    }
    constants.resize(kept);
    const auto moved = [&use](PlainRef r) {
      return r.kind() == PlainRef::Kind::kConstant ? PlainRef(r.kind(), use[r.index()], r.negate())
                                                   : r;
    };
    for (PlainInstruction& in : p_.code) {
      if (reads_a(in)) in.a = moved(in.a);
      if (reads_b(in)) in.b = moved(in.b);
    }
  }
  static constexpr std::size_t kKeptConstants = 256;

  // How an operation reads the operand `t`: with the sign after the
  // operator before it, or not.
  [[gnu::always_inline]] PlainRef Operand(const PlainToken& t, bool with_sign_after_operator) {
    const bool negate = t.Negative(with_sign_after_operator);
    if (t.kind == PlainToken::Kind::kName) {
      return PlainRef(PlainRef::Kind::kName, t.place, negate);
    }
    if (t.overflows) return PlainRef(PlainRef::Kind::kOverflow, 0, false);
    if (t.in_register) return PlainRef(PlainRef::Kind::kRegister, t.place, negate);
    if (!negate) return PlainRef(PlainRef::Kind::kConstant, t.place, false);
    return Constant(Negate(p_.constants[t.place]));
  }

  // Whether the operand `t` is a constant; its value as an operation reads it.
  static bool IsConstant(const PlainToken& t) {
    return t.kind == PlainToken::Kind::kNumber && !t.overflows && !t.in_register;
  }
  double ConstantValue(const PlainToken& t, bool with_sign_after_operator) const {
    const double value = p_.constants[t.place];
    return t.Negative(with_sign_after_operator) ? Negate(value) : value;
  }

  std::uint32_t NewRegister() {
    assert(!unnoted_ && "a register freed unnoted would have been taken again");
    if (!free_.empty()) {
      const std::uint32_t r = free_.back();
      free_.pop_back();
      return r;
    }
    return static_cast<std::uint32_t>(registers_used_++);
  }

  // Frees the register of `ref`, if any, for an operation by `op`.
  void Release(PlainRef ref, char op) {
    if (ref.kind() != PlainRef::Kind::kRegister) return;
    if (PlainGroup::Level(op) == unnoted_level_) {
      unnoted_ = true;
      return;
    }
    free_.push_back(ref.index());
  }

  // Before the flat reduction of the whole text, tokens[0, n): its last
  // level is one chain, whose operations from the first not folded on each
  // take the register of the one before, so that none takes a register
  // freed there: none is noted (on a long sum, an entry for every term). A
  // short text's few are noted all the same; looking costs it more.
  void UnnotedOnLastLevel(const PlainToken* tokens, std::size_t n) {
    if (n < kUnnotedFrom) return;
    int last = kHighestLevel;
    for (std::size_t i = 1; i < n; ++i) last = std::min(last, PlainGroup::Level(tokens[i].op));
    unnoted_level_ = last;
  }
  static constexpr std::size_t kUnnotedFrom = 64;

  // Computes the operation of two constants into `left`, unless that
  // reports or raises (false). Out of line: its handler would make every
  // operation written pay for saving registers.
  [[gnu::noinline]] bool Fold(PlainToken& left, const PlainToken& right) {
    double result = 0;
    try {
      if (ComputeValues(ConstantValue(left, false), CodeOf(right.op), ConstantValue(right, true),
                        result) != OpStatus::kOk) {
        return false;
      }
    } catch (const Exception&) {
      return false;
    }
    pending_work_ += kStepWork;  // the operation's own count
    BecomeResult(left, false, notes_.ValueIndex(result));
    return true;
  }

  // One operation of the flat reduction, folded when it can be; its
  // result goes into `left`. Inlined into the reduction, as Emit is.
  // <operation> = folded when both operands are constants, else one instruction
  void Operate(PlainToken& left, const PlainToken& right) {
    if (IsConstant(left) && IsConstant(right) && Fold(left, right)) return;
    const PlainRef a = Operand(left, false);
    const PlainRef b = Operand(right, true);
    // The result takes the register of an operand, b's first, without a
    // trip through the free list; a's is freed when b's is taken.
    std::uint32_t result = 0;
    if (b.kind() == PlainRef::Kind::kRegister) {
      Release(a, right.op);
      result = b.index();
    } else if (a.kind() == PlainRef::Kind::kRegister) {
      result = a.index();
    } else {
      result = NewRegister();
    }
    const auto silent = [](PlainRef r) {
      return r.kind() == PlainRef::Kind::kConstant || r.kind() == PlainRef::Kind::kRegister;
    };
    Emit(PlainInstruction::Code::kOperate, a, right.op, b, result, silent(a) && silent(b));
    BecomeResult(left, true, result);
  }

  // The flat reduction of tokens[0, n), its value left in tokens[0]: the
  // operators level by level, left to right. tokens[i].op stands between
  // tokens[i - 1] and tokens[i].
  // <flat> = the operators of each level present, from the highest, left to right
  void ReduceFlat(PlainToken* tokens, std::size_t n) {
    flat_begin_ = p_.code.size();
    // The flat reduction's order (rules/flat_order.h) over the tokens, each
    // level's pass keeping the tokens it does not reduce at the front.
    struct Walk {
      Compiler& compiler;
      PlainToken* tokens;
      std::size_t n;
      StopCheck* stop;
      LevelSet levels;
      std::size_t i = 1;     // the token the pass is at
      std::size_t kept = 1;  // the tokens the pass has kept

      int StartingLevel() {
        for (std::size_t k = 1; k < n; ++k) {
          if (stop != nullptr) stop->Count();
          levels.Add(static_cast<unsigned char>(tokens[k].op));
        }
        return levels.Starting();
      }
      // The operands hold their signs apart and a result is a register, not
      // text: an absent level stays absent.
      bool MayHold(int level) const { return levels.Has(level); }
      void BeginLevel() { i = kept = 1; }
      bool NextOperator(int level) {
        for (; i < n; ++i) {
          if (stop != nullptr) stop->Count();
          if (PlainGroup::Level(tokens[i].op) == level) return true;
          tokens[kept++] = tokens[i];
        }
        n = kept;
        return false;
      }
      bool Operate() {
        compiler.Operate(tokens[kept - 1], tokens[i++]);
        return true;
      }
    } walk{*this, tokens, n, ThreadStopCheck(), {}};
    WalkFlatOrder(walk);
  }

  // <group> = its inside reduced flat, its leading signs its own sign
  void ReduceGroup(PlainToken* tokens, std::size_t end, const PlainGroupHead& group) {
    pending_work_ += kStepWork;  // the group reached
    const std::size_t start = group.start;
    if (end - start == 1) {
      // Nothing to calculate: a number stays as it is, after its first
      // reading; a name stays in the text.
      if (tokens[start].kind == PlainToken::Kind::kNumber && tokens[start].overflows) {
        Emit(PlainInstruction::Code::kRead, Operand(tokens[start], false));
        reads_ = true;
      }
    } else {
      ReduceFlat(tokens + start, end - start);
      EndFlat();
    }
    TakeGroupSigns(tokens[start], group, notes_, p_.constants);
  }

  PlainProgram& p_;
  CompileWorkspace& ws_;
  std::vector<std::uint32_t>& free_;
  PlainCompileNotes notes_;
  std::size_t pending_work_ = 0;
  std::size_t registers_used_ = 0;
  bool reads_ = false;  // a kRead written
  // The level whose operations free their registers unnoted; none at first.
  int unnoted_level_ = kHighestLevel + 1;
  bool unnoted_ = false;        // a register was freed unnoted
  std::size_t flat_begin_ = 0;  // the first instruction of the flat reduction being compiled
  // The register that the last kOperate written writes; none at first.
  std::uint32_t last_register_ = PlainRef::kMaxIndex + 1;
};

}  // namespace

std::uint64_t FinishedRunWork(const PlainProgram& program) {
  // As PlainRun counts: an instruction's work before it runs, a name by its
  // text and one, an operation not counted with its work one.
  const auto asked = [&program](PlainRef ref) -> std::uint64_t {
    return ref.kind() == PlainRef::Kind::kName ? program.names[ref.index()].size() + 1 : 0;
  };
  std::uint64_t work = 0;
  for (const PlainInstruction& in : program.code) {
    work += in.work;
    switch (in.code) {
      case PlainInstruction::Code::kOperate:
        if (!in.counted) work += asked(in.a) + asked(in.b) + 1;
        break;
      case PlainInstruction::Code::kWork:
        work += in.work_units();
        break;
      case PlainInstruction::Code::kLoneName:
        work += asked(in.a);
        break;
      case PlainInstruction::Code::kRead:
      case PlainInstruction::Code::kMessages:
      case PlainInstruction::Code::kValue:
        break;
    }
  }
  return work;
}

// <program> = the tokens compiled as read; a text with a run of signs, again with its runs folded
bool CompilePlain(std::string_view text, PlainProgram& program) {
  // The names and the constants the compiler's notes clear.
  const auto clear = [&program] {
    program.code.clear();
    program.registers = 0;
    program.constant.reset();
  };
  const std::string_view unpointed = WithoutTrailingPoint(text);
  AssignInBlocks(program.text, unpointed);
  clear();
  thread_local CompileWorkspace workspace;
  // Trimmed on the way out of a cancel too, so that no thread keeps a long
  // text's tokens.
  struct Trim {
    CompileWorkspace& workspace;
    std::size_t text_size;
    ~Trim() { workspace.Trim(text_size); }
  } trim{workspace, unpointed.size()};
  if (Compiler(program, workspace).Compile()) return true;
  if (!HasSignRun(program.text)) return false;
  // Sign runs are folded before anything else reads the text; a text with
  // one is not plain as it stands.
  program.text = FoldSignRuns(program.text);
  clear();
  return Compiler(program, workspace).Compile();
}

}  // namespace tallix::detail
