// The counts and the text behind the group pass once a group keeps its
// inside; Calculate's tables and the generated comparison check them through
// Calculate, these where a fault would hide.
#include "component/frozen_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "component/level_scan.h"
#include "component/operators.h"
#include "tallix/exceptions.h"

namespace tallix::detail {
namespace {

TEST(PositionCountsTest, AgreesWithPlainCountsWhileGrowing) {
  std::mt19937 rng(3);
  PositionCounts counts(1);
  std::vector<int> plain;
  for (int step = 0; step < 3000; ++step) {
    if (plain.empty() || rng() % 3 == 0) {
      plain.push_back(0);
      counts.Grow(plain.size());
    }
    const std::size_t at = rng() % plain.size();
    const int delta = plain[at] > 0 && rng() % 2 ? -1 : 1;
    plain[at] += delta;
    counts.Add(at, delta);
    const std::size_t probe = rng() % (plain.size() + 1);
    std::size_t before = 0;
    for (std::size_t i = 0; i < probe; ++i) before += static_cast<std::size_t>(plain[i]);
    ASSERT_EQ(counts.Before(probe), before) << "step " << step;
    std::size_t first = PositionCounts::kNone;
    for (std::size_t i = probe; i < plain.size(); ++i) {
      if (plain[i] > 0) {
        first = i;
        break;
      }
    }
    ASSERT_EQ(counts.FirstFrom(probe), first) << "step " << step;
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
  EXPECT_EQ(first.left, (Text{'1', 'E', kExpMinus, '5'}));
  EXPECT_EQ(first.right, Units("B"));
}

TEST(FrozenTextTest, TheScanPassesOverTheFirstUnitOfTheInside) {
  FrozenText text(Units("A("), 1);
  for (const Unit u : Units("-5+1")) text.Append(u);
  const FrozenText::FirstOperation first = text.Analyse(1);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.op, '+');
  EXPECT_EQ(first.left, Units("-5"));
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

// What the flat reduction meets first in `live`, read straight from the text.
FrozenText::FirstOperation FirstOperationOf(const Text& live) {
  FrozenText::FirstOperation first;
  if (live.empty() || !HasPendingOperation(live)) return first;
  first.pending = true;
  Text marked = live;
  MarkExponentSigns(marked);
  std::size_t p = 0;
  for (int level = 4; level >= 1 && p == 0; --level) {
    for (std::size_t k = 1; k < marked.size() && p == 0; ++k) {
      if (IsOperatorOfLevel(marked[k], marked[k - 1], k, level)) p = k;
    }
  }
  if (p == 0) return first;
  const OperationSpan<std::size_t> span = DelimitOperation(MarkedView{marked}, p);
  const std::size_t end = span.end == MarkedView::kNone ? marked.size() : span.end;
  first.found = true;
  first.op = marked[p];
  first.left = marked.substr(span.start, p - span.start);
  first.right = marked.substr(p + 1, end - p - 1);
  return first;
}

std::string Shown(const FrozenText::FirstOperation& first) {
  std::string shown = first.pending ? "pending" : "nothing pending";
  if (!first.found) return shown;
  const auto text = [](const Text& t) {
    std::string out;
    for (const Unit u : t)
      out += u == kExpPlus ? "E+" : u == kExpMinus ? "E-" : ToBytes(Text(1, u));
    return out;
  };
  return shown + ", '" + text(first.left) + "' " + text(Text(1, first.op)) + " '" +
         text(first.right) + "'";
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
          EXPECT_EQ(Shown(text.Analyse(start)), Shown(FirstOperationOf(inside)))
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
  for (int round = 0; round < 5000; ++round) {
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
      if (before[i] == ')') before[i] = '1';  // the text before the first kept group is flat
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
          return Shown(analyse());
        } catch (const EOverflow&) {
          return std::string("overflow");
        }
      };
      ASSERT_EQ(shown([&] { return text.Analyse(start); }),
                shown([&] { return FirstOperationOf(inside); }))
          << "round " << round << ": '" << typed << "', inside '" << ToBytes(inside) << "'";
      const Text whole = text.Live();
      const Text kept = whole.substr(0, whole.size() - inside.size());
      if (below(4) == 0) {
        text.EraseFrom(start);
        for (const Unit v : Units(below(2) ? "~2" : "7E-")) text.Append(v);
      } else {
        text.CombineLeadingSignsFrom(start);
        ASSERT_EQ(text.Live(), kept + CombineLeadingSigns(inside)) << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace tallix::detail
