// Random comparisons of the reader and the writer with the GMP model of their
// steps (step_model.h). The writer's steps are not correct rounding; the test
// also measures how often its last digit differs from the correctly rounded
// one and prints the figures.
#include "step_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "component/numbers/scan_number.h"
#include "support/random_reals.h"
#include "support/real_printing.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

using testing_support::ExtremeReals;
using testing_support::RandomRealPattern;
using testing_support::TestSeed;

constexpr int kFormatSamples = 200'000;
constexpr int kReadSamples = 100'000;

// The 18 digits do not depend on the precision, so each non-zero Real gets them once. The
// measurement reuses them; it only counts and cannot fail the test.
TEST(StepModelTest, WriterFollowsTheModelStepForStep) {
  std::mt19937_64 rng(TestSeed());
  std::vector<Real> sample = ExtremeReals();
  for (int i = 0; i < kFormatSamples; ++i) sample.push_back(RandomRealPattern(rng));

  constexpr int kPrecisions[] = {18, 17, 16, 15, 12};
  constexpr int kMeasured = sizeof kPrecisions / sizeof kPrecisions[0];
  int differs_from_correct[kMeasured] = {};
  int nonzero = 0;
  int failures = 0;
  for (const Real r : sample) {
    // Runs from -2 to 23, so precisions below 2 and above 18 are passed too. The cast comes before
    // the subtraction because the remainder is unsigned and 0 - 2 would wrap around.
    const int extra_precision = static_cast<int>(rng() % 26) - 2;
    const model::Digits steps = r.IsZero() ? model::Digits{} : model::WriterDigits(r);
    for (const int precision : {20, 15, 12, extra_precision}) {
      // The separator follows the value, not the place in the list: when 15 is drawn, both passes
      // at 15 use a comma and none uses a point.
      const char separator = precision == extra_precision ? ',' : '.';
      const std::string expected =
          r.IsZero() ? "0" : model::Layout(r.Sign(), steps, precision, separator);
      const std::string actual = FormatNumber(r, precision, separator);
      if (actual != expected) {
        ADD_FAILURE() << "seed " << TestSeed() << ": " << testing::PrintToString(r) << " at "
                      << precision << ": \"" << actual << "\", model \"" << expected << '"';
        // GTEST_FAIL returns from the test, so the figures are not printed after ten failures.
        if (++failures >= 10) GTEST_FAIL() << "stopping after 10";
      }
    }
    if (r.IsZero()) continue;
    ++nonzero;
    for (int i = 0; i < kMeasured; ++i) {
      const int p = kPrecisions[i];
      // The exact value is rounded once here, while the model's 18 digits are rounded again in
      // Layout. At p = 15 an exact 0.1234567890123444996 gives 123456789012344, but its 18 digits,
      // 123456789012344500, lie on a tie that rounding half up would take to 123456789012345.
      const model::Digits correct = model::CorrectDigits(r, p);
      if (model::Layout(false, steps, p, '.') != model::Layout(false, correct, p, '.')) {
        ++differs_from_correct[i];
      }
    }
  }
  std::printf("[ figures  ] of %d Reals, the text differs from the correctly rounded one at",
              nonzero);
  for (int i = 0; i < kMeasured; ++i) {
    std::printf(" precision %d: %d (%.4f%%)%s", kPrecisions[i], differs_from_correct[i],
                100.0 * differs_from_correct[i] / nonzero, i + 1 < kMeasured ? "," : "\n");
  }
}

// Every precision the writer distinguishes, on random Reals and the extreme
// ones, through the form that writes into a caller's buffer.
TEST(StepModelTest, WriterFollowsTheModelAtEveryPrecision) {
  // A different sample from the first test's. Failure messages print this sum, one more than the
  // TALLIX_TEST_SEED that selects it.
  std::mt19937_64 rng(TestSeed() + 1);
  std::vector<Real> sample = ExtremeReals();
  for (int i = 0; i < kFormatSamples / 10; ++i) sample.push_back(RandomRealPattern(rng));
  int failures = 0;
  for (const Real r : sample) {
    const model::Digits steps = r.IsZero() ? model::Digits{} : model::WriterDigits(r);
    for (int precision = 2; precision <= 18; ++precision) {
      const std::string expected =
          r.IsZero() ? "0" : model::Layout(r.Sign(), steps, precision, '.');
      std::array<char, kMaxNumberTextLength> buffer;
      // The returned length bounds the copy, so no terminating zero is needed and the
      // uninitialized rest of the buffer is not read. FormatNumber runs before the string is
      // constructed, since it is an argument.
      const std::string actual(buffer.data(), FormatNumber(r, precision, '.', buffer));
      if (actual != expected) {
        ADD_FAILURE() << "seed " << TestSeed() + 1 << ": " << testing::PrintToString(r) << " at "
                      << precision << ": \"" << actual << "\", model \"" << expected << '"';
        if (++failures >= 10) GTEST_FAIL() << "stopping after 10";
      }
    }
  }
}

std::string RandomDigits(std::mt19937_64& rng, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// Puts each remainder in front of the ones before it: 4998 in base 16 leaves 6, 8, 3 and 1, hence
// "1386". The loop runs at least once, so 0 gives "0". v must not be negative, or the remainder
// would index before the table.
std::string ToBase(long v, int base, bool upper) {
  const char* const digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[v % base]);
    v /= base;
  } while (v != 0);
  return s;
}

// Valid number texts of every form: blanks, signs, long and short digit
// runs, bare points, decimal and hexadecimal exponents over the whole range,
// with a bias toward the edges of the extended range.
model::NumberPieces RandomPieces(std::mt19937_64& rng) {
  model::NumberPieces p;
  auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  if (chance(5)) p.leading_blanks = std::string(1 + rng() % 3, ' ');
  if (chance(30)) p.sign = chance(50) ? '-' : '+';
  const int length_class = static_cast<int>(rng() % 10);
  // Six texts in ten have runs of at most 20 digits, three in ten at most 40, and one in ten up to
  // 120.
  const int max_digits = length_class < 6 ? 20 : (length_class < 9 ? 40 : 120);
  p.integer_digits = RandomDigits(rng, static_cast<int>(rng() % (max_digits + 1)));
  // Without integer digits the point is mandatory. The fraction may still come out empty, which
  // gives a bare point.
  p.point = chance(60) || p.integer_digits.empty();
  if (p.point) p.fraction_digits = RandomDigits(rng, static_cast<int>(rng() % (max_digits + 1)));
  if (chance(70)) {
    p.has_exponent = true;
    p.exponent_letter = chance(50) ? 'E' : 'e';
    if (chance(60)) p.exponent_sign = chance(60) ? '-' : '+';
    const int range_class = static_cast<int>(rng() % 10);
    long magnitude = 0;
    if (range_class < 5) {
      magnitude = static_cast<long>(rng() % 60);
    } else if (range_class < 8) {
      magnitude = static_cast<long>(rng() % 4999);
    } else {
      // Yields 4880 to 4998. Like the branches above, it stays within the limit that NumberPieces
      // sets for its exponent.
      magnitude = 4880 + static_cast<long>(rng() % 119);  // near both range edges
    }
    p.hexadecimal = chance(25);
    p.exponent_digits = std::string(chance(10) ? rng() % 4 : 0, '0') +
                        ToBase(magnitude, p.hexadecimal ? 16 : 10, chance(50));
    // Must agree with the digits written above, because Render uses the pieces for the text and
    // Read for the value: "1A" in hexadecimal after '-' goes with -26.
    p.exponent = p.exponent_sign == '-' ? -magnitude : magnitude;
  }
  return p;
}

TEST(StepModelTest, ReaderFollowsTheModelStepForStep) {
  std::mt19937_64 rng(TestSeed());
  int failures = 0;
  for (int i = 0; i < kReadSamples; ++i) {
    const model::NumberPieces pieces = RandomPieces(rng);
    const std::string text = model::Render(pieces);
    const model::ReadResult expected = model::Read(pieces);
    const ScanResult actual = ScanNumber(text);
    // Comparing sign, exponent field and significand tells -0 from +0, which a numeric comparison
    // would not. The value is checked even when the code reports a failure.
    if (actual.code != expected.code || ExtF80Hex(actual.value) != ExtF80Hex(expected.value)) {
      ADD_FAILURE() << "seed " << TestSeed() << ": \"" << text << "\" reads as code " << actual.code
                    << ", " << ExtF80Hex(actual.value) << "; model code " << expected.code << ", "
                    << ExtF80Hex(expected.value);
      if (++failures >= 10) GTEST_FAIL() << "stopping after 10";
    }
  }
}

}  // namespace
}  // namespace tallix
