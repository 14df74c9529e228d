// The reader folds its first digits into a 64-bit integer instead of one
// extended multiply and add per digit. These tests hold it to the GMP model of
// the digit-by-digit steps (step_model.h): the rows sit where the integer
// ends (19 and 20 digits, 2^64 and its neighbours), where many digits or
// leading zeros come before the scaling, and at the ends of the exponent
// range; the generated texts cover every digit count up to 26 with every
// place of the point.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "component/numbers/scan_number.h"
#include "step_model.h"
#include "support/case_names.h"
#include "support/random_reals.h"
#include "support/real_printing.h"

namespace tallix {
namespace {

using testing_support::PrintTo;
using testing_support::TestSeed;

model::NumberPieces Pieces(std::string integer, std::string fraction, bool point, long exponent,
                           bool has_exponent) {
  model::NumberPieces p;
  p.integer_digits = std::move(integer);
  p.fraction_digits = std::move(fraction);
  p.point = point || p.integer_digits.empty();
  if (has_exponent) {
    p.has_exponent = true;
    if (exponent < 0) p.exponent_sign = '-';
    p.exponent_digits = std::to_string(exponent < 0 ? -exponent : exponent);
    p.exponent = exponent;
  }
  return p;
}

// Compares one text with the model; returns a failure message or "".
std::string Mismatch(const model::NumberPieces& pieces) {
  const std::string text = model::Render(pieces);
  const model::ReadResult expected = model::Read(pieces);
  const ScanResult actual = ScanNumber(text);
  if (actual.code == expected.code && ExtF80Hex(actual.value) == ExtF80Hex(expected.value)) {
    return "";
  }
  return '"' + text + "\" reads as code " + std::to_string(actual.code) + ", " +
         ExtF80Hex(actual.value) + "; model code " + std::to_string(expected.code) + ", " +
         ExtF80Hex(expected.value);
}

struct HardCase {
  const char* name;
  const char* integer;
  const char* fraction;
  long exponent;
  bool has_exponent;
};

class ScanFastPathTest : public testing::TestWithParam<HardCase> {};

TEST_P(ScanFastPathTest, ReadsAsTheDigitStepsDo) {
  const HardCase& c = GetParam();
  for (const bool point : {false, true}) {
    if (point == false && *c.fraction != '\0') continue;
    EXPECT_EQ(Mismatch(Pieces(c.integer, c.fraction, point, c.exponent, c.has_exponent)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ScanFastPathTest,
    testing::ValuesIn(std::vector<HardCase>{
        {"NineteenNines", "9999999999999999999", "", 0, false},
        {"TwentyNines", "99999999999999999999", "", 0, false},
        {"TwoTo64MinusOne", "18446744073709551615", "", 0, false},
        // The first integer the 64-bit accumulator cannot hold.
        {"TwoTo64", "18446744073709551616", "", 0, false},
        {"TwoTo64PlusThree", "18446744073709551619", "", 0, false},
        {"JustBelowTheLimitTimesTen", "1844674407370955161", "5", 0, false},
        {"JustAboveTheLimitTimesTen", "1844674407370955161", "6", 0, false},
        {"LimitPrefixThenMore", "1844674407370955162", "", 0, false},
        {"TwentyDigitsHalfway", "10000000000000000001", "5", 0, false},
        {"TwentyFiveDigits", "1234567890123456789012345", "", 0, false},
        // Past 2^64 a product X * 10 is rounded before the digit is added.
        {"RoundedThenAdded", "36893488147419103231", "9", 0, false},
        {"SeventyDigits", "1234567890123456789012345678901234567890123456789012345678901234567890",
         "", 0, false},
        {"LeadingZerosStayExact", "00000000000000000000000000000000000000001", "5", 0, false},
        {"ManyFractionDigits", "0", "333333333333333333333333333333333333", 0, false},
        {"FractionDigitsOnly", "", "1844674407370955161599", 0, false},
        {"ZeroDigitsMany", "000000000000000000000000", "000000000000000000", 0, false},
        {"NineteenDigitsBigExponent", "9999999999999999999", "", 4913, true},
        {"TwentyDigitsOverflow", "99999999999999999999", "", 4913, true},
        {"NineteenDigitsTinyExponent", "9999999999999999999", "", -4950, true},
        {"TwentyDigitsDenormal", "18446744073709551616", "", -4970, true},
        {"BelowTheExtendedRange", "1", "", -4998, true},
        {"LargestExponent", "1", "", 4932, true},
        {"TwoReductionsBy4096", "1", "12345678901234567890", 4998, true},
        {"ManyFractionDigitsAndExponent", "0", "000000000000000000000000000012345", 4998, true},
    }),
    [](const testing::TestParamInfo<HardCase>& info) { return std::string(info.param.name); });

std::string RandomDigits(std::mt19937_64& rng, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

TEST(ScanFastPathGeneratedTest, EveryDigitCountAndPointPlaceReadsAsTheDigitStepsDo) {
  std::mt19937_64 rng(TestSeed());
  constexpr int kSamplesPerLength = 8'000;
  int failures = 0;
  for (int length = 1; length <= 26; ++length) {
    for (int i = 0; i < kSamplesPerLength; ++i) {
      std::string digits = RandomDigits(rng, length);
      // A fifth start near 2^64, where the accumulator hands over.
      if (length >= 19 && rng() % 5 == 0) digits.replace(0, 19, "1844674407370955161");
      if (rng() % 8 == 0) digits[0] = '0';
      const int point = static_cast<int>(rng() % (length + 1));
      const bool has_point = point < length || rng() % 2 == 0;
      const int exponent_class = static_cast<int>(rng() % 4);
      const long exponent = exponent_class == 0   ? 0
                            : exponent_class == 1 ? static_cast<long>(rng() % 81) - 40
                                                  : static_cast<long>(rng() % 9997) - 4998;
      const std::string message = Mismatch(Pieces(digits.substr(0, point), digits.substr(point),
                                                  has_point, exponent, exponent_class != 0));
      if (!message.empty()) {
        ADD_FAILURE() << "seed " << TestSeed() << ": " << message;
        if (++failures >= 10) GTEST_FAIL() << "stopping after 10";
      }
    }
  }
}

}  // namespace
}  // namespace tallix
