// The counts and the text behind the group pass once a group keeps its
// inside; Calculate's tables and the generated comparison check them through
// Calculate, these where a fault would hide.
#include "component/rewrite/frozen_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "component/rules/exponent_signs.h"
#include "component/rules/level_scan.h"
#include "component/rules/pending_operation.h"
#include "tallix/exceptions.h"

namespace tallix::detail {
namespace {

// Against a plain vector, while growing: sets dense and sparse, so that
// members are found in the same word and across long runs of empty words.
TEST(PositionSetTest, AgreesWithAPlainSetWhileGrowing) {
  for (const unsigned sparseness : {2u, 50u, 2000u}) {
    std::mt19937 rng(3);
    PositionSet set(1);
    std::vector<bool> plain;
    for (int step = 0; step < 6000; ++step) {
      if (plain.empty() || rng() % 3 == 0) {
        plain.resize(plain.size() + 1 + rng() % 8);
        set.Grow(plain.size());
      }
      const std::size_t at = rng() % plain.size();
      if (plain[at] || rng() % sparseness == 0) {
        set.Add(at, plain[at] ? -1 : 1);
        plain[at] = !plain[at];
      }
      const std::size_t probe = rng() % (plain.size() + 1);
      std::size_t before = 0;
      std::size_t last = PositionSet::kNone;
      for (std::size_t i = 0; i < probe; ++i) {
        if (plain[i]) {
          ++before;
          last = i;
        }
      }
      std::size_t first = PositionSet::kNone;
      for (std::size_t i = probe; i < plain.size() && first == PositionSet::kNone; ++i) {
        if (plain[i]) first = i;
      }
      ASSERT_EQ(set.Before(probe), before) << "sparseness " << sparseness << " step " << step;
      ASSERT_EQ(set.FirstFrom(probe), first) << "sparseness " << sparseness << " step " << step;
      ASSERT_EQ(set.LastBefore(probe), last) << "sparseness " << sparseness << " step " << step;
      ASSERT_EQ(set.Contains(at), plain[at]);
    }
  }
}

Text Units(const char* text) {
  Text units;
  for (const char* c = text; *c != '\0'; ++c) units.push_back(*c == '~' ? kOwnMinus : Unit(*c));
  return units;
}

TEST(FrozenTextTest, ReadsTheInsideOfAGroupAsTheGroupAloneWouldMarkIt) {
  // In the whole text 'x1E-5+B' the '-' is an operator ('x1' is no
  // mantissa); in the group's inside '1E-5+B' it is an exponent sign.
  FrozenText text(Units("x("), 1);
  const std::size_t start = 1;
  for (const Unit u : Units("1E-5+B")) text.Append(u);
  const FrozenText::FirstOperation first = text.Analyse(start);
  ASSERT_TRUE(first.pending);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.op, '+');
  EXPECT_EQ(text.UnitsIn(text.LeftOperand(first)), Units("1E-5"));
  EXPECT_TRUE(text.ReadsAsNumber(text.LeftOperand(first)));
  EXPECT_EQ(text.UnitsIn(text.RightOperand(first)), Units("B"));
}

TEST(FrozenTextTest, TheScanPassesOverTheFirstUnitOfTheInside) {
  FrozenText text(Units("A("), 1);
  for (const Unit u : Units("-5+1")) text.Append(u);
  const FrozenText::FirstOperation first = text.Analyse(1);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.op, '+');
  EXPECT_EQ(text.UnitsIn(text.LeftOperand(first)), Units("-5"));
}

TEST(FrozenTextTest, CombinesLeadingSignsAndReplacesAnInside) {
  FrozenText text(Units("2*(("), 1);
  for (const Unit u : Units("-~B")) text.Append(u);
  text.CombineLeadingSignsFrom(3);
  EXPECT_EQ(text.Live(), Units("2*B"));
  text.EraseFrom(2);
  for (const Unit u : Units("9.5E-6")) text.Append(u);
  EXPECT_EQ(text.Live(), Units("2*9.5E-6"));
  EXPECT_FALSE(text.Analyse(2).pending);  // a number: nothing to calculate
}

// A marked text as the delimiting of an operation reads it.
struct MarkedView {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const Text& text;
  Unit At(std::size_t i) const { return text[i]; }
  std::size_t Next(std::size_t i) const { return i + 1 < text.size() ? i + 1 : kNone; }
  std::size_t Prev(std::size_t i) const { return i == 0 ? kNone : i - 1; }
  std::size_t First() const { return 0; }
  std::size_t IndexOf(std::size_t i) const { return i; }
};

TEST(FrozenTextTest, AnOperandIsReadAgainOnceAUnitOfItChanges) {
  FrozenText text(Units("("), 1);
  for (const Unit u : Units("5E-2+B")) text.Append(u);
  EXPECT_TRUE(text.ReadsAsNumber(text.LeftOperand(text.Analyse(0))));
  text.CombineLeadingSignsFrom(3);  // the exponent sign becomes a value's own sign
  EXPECT_EQ(text.Live(), Units("5E~2+B"));
  EXPECT_FALSE(text.ReadsAsNumber(text.LeftOperand(text.Analyse(0))));
}

// What the flat reduction meets first, shown as a text: whether anything is
// pending, and the first operation with its operands and whether each reads
// as a number.
std::string Shown(bool pending, Unit op, const Text& left, const Text& right) {
  std::string shown = pending ? "pending" : "nothing pending";
  if (op == Unit{}) return shown;
  const auto operand = [](const Text& t) {
    return "'" + ToBytes(t) + (ReadsAsNumber(t) || t.empty() ? "' (number)" : "'");
  };
  return shown + ", " + operand(left) + " " + ToBytes(Text(1, op)) + " " + operand(right);
}

// The same read straight from `live`.
std::string FirstOperationOf(const Text& live) {
  if (live.empty() || !HasPendingOperation(live)) return Shown(false, Unit{}, {}, {});
  Text marked = live;
  MarkExponentSigns(marked);
  std::size_t p = 0;
  for (int level = kHighestLevel; level >= kLowestLevel && p == 0; --level) {
    for (std::size_t k = 1; k < marked.size() && p == 0; ++k) {
      if (IsOperatorOfLevel(marked[k], marked[k - 1], k, level)) p = k;
    }
  }
  if (p == 0) return Shown(true, Unit{}, {}, {});
  const OperationSpan<std::size_t> span = DelimitOperation(MarkedView{marked}, p);
  const std::size_t end = span.end == MarkedView::kNone ? marked.size() : span.end;
  return Shown(true, marked[p], live.substr(span.start, p - span.start),
               live.substr(p + 1, end - p - 1));
}

// The same as the frozen text answers it, its readings of the operands
// checked against reading their units.
std::string FirstOperationOf(const FrozenText& text, std::size_t from) {
  const FrozenText::FirstOperation first = text.Analyse(from);
  if (!first.found) return Shown(first.pending, Unit{}, {}, {});
  const FrozenText::Span left = text.LeftOperand(first);
  const FrozenText::Span right = text.RightOperand(first);
  const Text left_units = text.UnitsIn(left);
  const Text right_units = text.UnitsIn(right);
  EXPECT_EQ(text.ReadsAsNumber(left), left_units.empty() || ReadsAsNumber(left_units))
      << ToBytes(left_units);
  EXPECT_EQ(text.ReadsAsNumber(right), right_units.empty() || ReadsAsNumber(right_units))
      << ToBytes(right_units);
  return Shown(first.pending, first.op, left_units, right_units);
}

// Whether an inside reads as a number decides whether anything is pending;
// its leading signs come to at most one sign of the number, or fail it.
TEST(FrozenTextTest, AnInsideReadsAsANumberAsItsTextDoes) {
  for (const char* inside :
       {"5", "-5", "~5",   "-~5",  "-~+5",  "+~-5",  "--5",  "-~-~5", ".5",
        ".", "-.", "5E-3", "5E",   "5E$F",  "5$F",   "0005", "2E~2",  "~",
        "-", "-~", "B",    "-5+B", "5E-5E", "1.5.5", "5!",   "~5*2",  "7E-2*-3"}) {
    FrozenText text(Units("2E("), 1);
    for (const Unit u : Units(inside)) text.Append(u);
    EXPECT_EQ(FirstOperationOf(text, 2), FirstOperationOf(Units(inside))) << inside;
  }
  // A number beyond the Real range throws as it is read, however it is led.
  for (const char* inside : {"99E99", "-~99E99"}) {
    FrozenText text(Units("2E("), 1);
    for (const Unit u : Units(inside)) text.Append(u);
    EXPECT_THROW(text.Analyse(2), EOverflow) << inside;
    EXPECT_THROW(HasPendingOperation(Units(inside)), EOverflow) << inside;
  }
}

// A chain of "2E-" reads with its '-' exponent signs and operators by
// turns; where a group starts decides which is which, and so what the group
// holds: every length, read from inside a text that reads it the other way
// and the same way, ending in a digit, a name, an operator or nothing.
TEST(FrozenTextTest, AChainOfExponentSignsReadsFromWhereTheGroupStarts) {
  for (const char* link : {"2E-", "1.5e+", "5E", "E-2", "E+"}) {
    for (const char* before : {"", "2E", "2E-", "x", "1<", "2", "1.", "5E-2"}) {
      for (const char* end : {"", "2", "B", "-", "+2", "*3", "!"}) {
        std::string chain;
        for (int length = 0; length < 9; ++length, chain += link) {
          FrozenText text(Units((std::string(before) + "(").c_str()), 1);
          const std::size_t start = text.End();
          const Text inside = Units((chain + end).c_str());
          for (const Unit u : inside) text.Append(u);
          if (inside.empty()) continue;
          EXPECT_EQ(FirstOperationOf(text, start), FirstOperationOf(inside))
              << before << "(" << chain << end;
        }
      }
    }
  }
}

// Groups closing one after another over texts rich in exponent chains, which
// read one way or the other depending on where a group starts, and in runs
// of digits and signs; each group's first operation must be what its inside
// alone gives, whatever became of the groups inside it.
TEST(FrozenTextTest, EveryGroupReadsAsItsInsideAlone) {
  static const char* const kPieces[] = {"2E-", "2E-", "1.5e+", "2E-", "1.5e+", "2E", "E", "1",
                                        "22",  ".",   "-",     "+",   "~",     "*",  "^", "<",
                                        "!",   "B",   "$",     "5E",  "e",     "0",  "=", "-5"};
  std::mt19937 rng(11);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const auto pieces = [&](std::size_t most) {
    std::string text;
    for (std::size_t k = below(most + 1); k > 0; --k) text += kPieces[below(std::size(kPieces))];
    return text;
  };
  // TALLIX_FROZEN_TEXT_ROUNDS=<n> for a longer run.
  const char* rounds_text = std::getenv("TALLIX_FROZEN_TEXT_ROUNDS");
  const long rounds = rounds_text != nullptr ? std::atol(rounds_text) : 5000;
  for (long round = 0; round < rounds; ++round) {
    // Groups inside groups, with their own units before and after.
    std::string typed = pieces(6);
    for (std::size_t level = below(10); level > 0; --level) {
      typed = "(" + pieces(3) + typed + pieces(2) + ")";
      if (below(5) == 0) typed = pieces(3) + "(" + pieces(4) + ")" + typed;
    }
    const std::size_t split = below(typed.size() + 1);
    Text before = Units(typed.substr(0, split).c_str());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] == ')') before[i] = U('1');  // the text before the first kept group is flat
      if (before[i] == '(') open.push_back(i);
    }
    FrozenText text(before, 1);
    Text live;
    for (const Unit u : before) {
      if (u != '(') live.push_back(u);
    }
    ASSERT_EQ(text.Live(), live);
    for (const Unit u : Units(typed.substr(split).c_str())) {
      if (u == '(') {
        open.push_back(text.End());
        continue;
      }
      if (u != ')' || open.empty()) {
        text.Append(u);
        continue;
      }
      const std::size_t start = open.back();
      open.pop_back();
      if (text.IsEmptyFrom(start)) continue;
      const Text inside = text.LiveFrom(start);
      // A number beyond the range throws as the text is read, either way.
      const auto shown = [](auto analyse) {
        try {
          return analyse();
        } catch (const EOverflow&) {
          return std::string("overflow");
        }
      };
      ASSERT_EQ(shown([&] { return FirstOperationOf(text, start); }),
                shown([&] { return FirstOperationOf(inside); }))
          << "round " << round << ": '" << typed << "', inside '" << ToBytes(inside) << "'";
      const Text whole = text.Live();
      const Text kept = whole.substr(0, whole.size() - inside.size());
      if (below(4) == 0) {
        // The inside gives way to a value, which takes the inside's positions.
        text.EraseFrom(start);
        const Text value = Units(below(2) ? "~2" : "7E-");
        for (const Unit v : value) text.Append(v);
        ASSERT_EQ(text.Live(), kept + value) << "round " << round;
      } else {
        text.CombineLeadingSignsFrom(start);
        ASSERT_EQ(text.Live(), kept + CombineLeadingSigns(inside)) << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace tallix::detail
