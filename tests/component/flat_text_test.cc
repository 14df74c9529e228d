// The flat reduction's text keeps counts so that its pending-operation test
// needs no pass over the text; this checks it against the plain test after
// every kind of rewrite the reduction makes.
#include "component/rewrite/flat_text.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "component/rules/exponent_signs.h"
#include "component/rules/pending_operation.h"
#include "tallix/exceptions.h"

namespace tallix::detail {
namespace {

Text RandomText(std::mt19937_64& rng, std::size_t length) {
  static constexpr std::string_view kAlphabet = "0123456789.E+-*/^%!<>=A$";
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size());
  Text text;
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t k = pick(rng);
    text.push_back(k == kAlphabet.size() ? kOwnMinus : U(kAlphabet[k]));
  }
  return text;
}

TEST(FlatTextTest, PendingOperationAgreesWithThePlainTestAfterRewrites) {
  const std::uint64_t seed = 20261222;
  std::mt19937_64 rng(seed);
  const Text values[] = {ToText("6"), Text(1, kOwnMinus) + ToText("2.5"),
                         ToText("9.9999999999961231E-6"), Text(1, kOwnMinus) + ToText("1E-7"),
                         ToText("100")};
  for (int round = 0; round < 20000; ++round) {
    FlatText text(MarkedText(RandomText(rng, 1 + rng() % 12)));
    for (int step = 0; step < 6; ++step) {
      // An operation's span starts after an operator (or at the start) and
      // ends before one (or at the end); the cursor stands inside it.
      std::vector<std::size_t> starts;
      std::vector<std::size_t> ends;
      for (std::size_t i = 0; i <= text.Size(); ++i) {
        const bool after_operator = i == 0 || IsOperatorUnit(text.At(i - 1));
        const bool before_operator = i == text.Size() || IsOperatorUnit(text.At(i));
        if (after_operator && i < text.Size()) starts.push_back(i);
        if (before_operator && i > 0) ends.push_back(i);
      }
      const std::size_t start = starts[rng() % starts.size()];
      std::vector<std::size_t> later;
      for (const std::size_t e : ends) {
        if (e > start) later.push_back(e);
      }
      const std::size_t end = later[rng() % later.size()];
      const std::size_t cursor = start + rng() % (end - start);
      text.Rewind();
      while (text.Cursor() < cursor) text.Advance();
      const Text& value = values[rng() % std::size(values)];
      text.Replace(start, end - cursor, value);

      // The marks are those of the text marked afresh.
      ASSERT_EQ(text.Marked(), MarkedText(text.Marked().Unmarked()))
          << "seed " << seed << " round " << round;
      bool expected = false;
      bool expected_throws = false;
      try {
        expected = HasPendingOperation(text.Marked().Unmarked());
      } catch (const EOverflow&) {
        expected_throws = true;
      }
      if (expected_throws) {
        EXPECT_THROW(text.HasPendingOperation(), EOverflow);
        break;
      }
      ASSERT_EQ(text.HasPendingOperation(), expected)
          << "seed " << seed << " round " << round << " step " << step;
      if (text.Size() == 0) break;
    }
  }
}

}  // namespace
}  // namespace tallix::detail
