/*
 * Checks the text FormatNumber writes for a Real. Values come from RealFromDouble, ParseOperand,
 * raw bytes or a stored extended quotient, so the expected digits are those of the stored 40-bit
 * value, not of the decimal a case is named after. One table compares three precisions of the same
 * value, the other pins a layout rule with one precision and separator per row, and a last test
 * fixes the text lengths at the ends of the range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/numbers/load_store.h"
#include "support/case_names.h"
#include "support/real_printing.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

// Drops the code, so a text that ParseOperand refuses shows up only as a wrong result in the case
// that uses it. Pass valid numbers.
Real Read(const char* text) {
  Real v;
  int code = 0;
  ParseOperand(text, v, code);
  return v;
}

Real Of(double d) { return RealFromDouble(d); }

// Exponent byte 255, all fraction bits set, sign bit clear: (2^40 - 1) * 2^87 = 2^127 - 2^87.
const Real kLargest = Real::FromBytes({0xff, 0xff, 0xff, 0xff, 0xff, 0x7f});
// Exponent byte 1 with an empty fraction is 2^-128; exponent byte 0 would already mean zero.
const Real kSmallest = Real::FromBytes({0x01, 0, 0, 0, 0, 0});

Real Negated(Real r) {
  auto b = r.Bytes();
  // The sign shares byte 5 with the top fraction bits, so only its own bit may be flipped.
  b[5] ^= Real::kSignMask;
  return Real::FromBytes(b);
}

// The at20 texts stop at 18 significant digits, since the precision is clamped there.
struct WorkedCase {
  const char* name;
  Real value;
  const char* at20;
  const char* at15;
  const char* at12;
};

class WorkedResultTest : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedResultTest, WritesTheDocumentedTextAtEachPrecision) {
  const WorkedCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.value, 20, '.'), c.at20);
  EXPECT_EQ(FormatNumber(c.value, 15, '.'), c.at15);
  EXPECT_EQ(FormatNumber(c.value, 12, '.'), c.at12);
}

// Fixed notation needs the integer digits to fit the precision: 1E14 has 15 digits, so it is
// written out at 15 and becomes 1E14 at 12. Small values stay fixed down to a first digit in the
// fourth decimal place. The choice follows rounding: the Real read from 0.0001 lies just below it,
// giving 9.99...E-5 at 20 but 0.0001 at 12.
INSTANTIATE_TEST_SUITE_P(
    Documented, WorkedResultTest,
    testing::ValuesIn(std::vector<WorkedCase>{
        {"Zero", Real{}, "0", "0", "0"},
        {"Hundred", Of(100), "100", "100", "100"},
        {"MinusTwoAndAHalf", Of(-2.5), "-2.5", "-2.5", "-2.5"},
        {"Half", Of(0.5), "0.5", "0.5", "0.5"},
        {"OneTenth", Read("0.1"), "0.100000000000022737", "0.100000000000023", "0.1"},
        {"OneThirdStored", StoreReal(ExtF80Div(I64ToExtF80(1), I64ToExtF80(3))),
         "0.333333333333484916", "0.333333333333485", "0.333333333333"},
        {"SevenDigitsAndAFraction", Read("1234567.891"), "1234567.89100074768", "1234567.89100075",
         "1234567.891"},
        {"TenToThe14", Of(1e14), "100000000000000", "100000000000000", "1E14"},
        {"TenToThe15", Of(1e15), "1000000000000000", "1E15", "1E15"},
        {"TenToThe17", Of(1e17), "100000000000000000", "1E17", "1E17"},
        {"OneE20", Read("1E20"), "9.99999999999486198E19", "9.99999999999486E19",
         "9.99999999999E19"},
        {"OneThousandth", Read("0.001"), "0.000999999999999445777", "0.000999999999999446",
         "0.000999999999999"},
        {"OneTenThousandth", Read("0.0001"), "9.99999999999889866E-5", "9.9999999999989E-5",
         "0.0001"},
        {"OneE5Negative", Read("1E-5"), "9.9999999999961231E-6", "9.99999999999612E-6", "1E-5"},
        {"OneE7Negative", Read("1E-7"), "9.99999999999482206E-8", "9.99999999999482E-8",
         "9.99999999999E-8"},
        {"TwoToThe40", Of(1099511627776), "1099511627776", "1099511627776", "1.09951162778E12"},
        {"LargestReal", kLargest, "1.70141183460314489E38", "1.70141183460314E38",
         "1.7014118346E38"},
        {"SmallestReal", kSmallest, "2.93873587705571877E-39", "2.93873587705572E-39",
         "2.93873587706E-39"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
  const char* name;
  Real value;
  int precision;
  char separator;
  const char* text;
};

class FormatLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(FormatLayoutTest, Writes) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.value, c.precision, c.separator), c.text);
}

// Rows at a limit come in pairs, so moving a limit by one breaks one of them: 123456789000 has 12
// digits and is fixed at 12, scientific at 11. Halves round away from zero, as 1.25 to 1.3 and
// -1.25 to -1.3 show.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FormatLayoutTest,
    testing::ValuesIn(std::vector<LayoutCase>{
        {"NegativeInteger", Of(-7), 20, '.', "-7"},
        {"FixedWithFraction", Of(12.5), 20, '.', "12.5"},
        {"UserSeparator", Of(0.5), 12, ',', "0,5"},
        {"UserSeparatorInScientific", Of(-2.5e20), 12, ',', "-2,5E20"},
        {"NoPlusInTheExponent", Read("1E25"), 12, '.', "1E25"},
        {"NoTrailingZeroBeforeTheExponent", Of(0x1p100), 20, '.', "1.2676506002282294E30"},
        // The Reals on either side of 10^18.
        {"LargestFixedAtEighteen", Of(0x1.bc16d674ecp59), 20, '.', "999999999999737856"},
        {"SmallestScientificAtEighteen", Of(0x1.bc16d674eep59), 20, '.', "1.00000000000078643E18"},
        {"SmallestFixedBelowOne", Read("0.0001"), 12, '.', "0.0001"},
        {"NegativeSmallFixed", Of(-0.0009765625), 20, '.', "-0.0009765625"},
        {"NegativeScientificSmall", Of(-0.00006103515625), 20, '.', "-6.103515625E-5"},
        // The carry out of the first digit makes the digits '1' and moves E;
        // that can change the notation.
        {"CarryIntoFixed", Read("9.9999999999999E-5"), 12, '.', "0.0001"},
        {"CarryIntoScientific", Read("999999999999.9"), 12, '.', "1E12"},
        {"CarryStaysFixed", Read("9999.96"), 5, '.', "10000"},
        {"IntegerPaddedWithZeros", Of(123456789000), 12, '.', "123456789000"},
        {"TooLongForFixed", Of(123456789000), 11, '.', "1.23456789E11"},
        // Precision is clamped to 2..18.
        {"PrecisionOneActsAsTwo", Of(1.25), 1, '.', "1.3"},
        {"PrecisionZeroActsAsTwo", Of(-1.25), 0, '.', "-1.3"},
        {"NegativePrecisionActsAsTwo", Of(0.5), -5, '.', "0.5"},
        {"PrecisionTwentyFiveActsAsEighteen", Read("0.1"), 25, '.', "0.100000000000022737"},
        {"PrecisionEighteen", Read("0.1"), 18, '.', "0.100000000000022737"},
        {"PrecisionTwoFixedLimit", Of(99), 2, '.', "99"},
        {"PrecisionTwoScientific", Of(100), 2, '.', "1E2"},
        {"NegatedLargest", Negated(kLargest), 20, '.', "-1.70141183460314489E38"},
        {"NegatedSmallest", Negated(kSmallest), 20, '.', "-2.93873587705571877E-39"},
        {"ZeroWithASignBit", Real::FromBytes({0, 1, 2, 3, 4, 0x85}), 20, '.', "0"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatNumberTest, LongestTextsHaveTheDocumentedLengths) {
  // One digit, the separator, 17 more digits and "E38": 1 + 1 + 17 + 3 = 22.
  EXPECT_EQ(FormatNumber(kLargest, 20, '.').size(), 22u);
  // The minus sign and the longer "E-39" add two characters to that.
  EXPECT_EQ(FormatNumber(Negated(kSmallest), 20, '.').size(), 24u);
}

}  // namespace
}  // namespace tallix
