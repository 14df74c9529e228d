/*
 * Checks how number text is turned into values, from the scanner up to the stored six-byte Real.
 * Tables drive most tests: each row names a text and its outcome, and a TEST_P body runs once per
 * row. ScanNumber is tested for its code and extended value, and ParseOperand for what it leaves
 * in v and code, including when EOverflow is thrown. NumberReach and ScanShortWhole are tested for
 * how many characters they take, then checked against ScanNumber on that same prefix so that the
 * readers cannot drift apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/numbers/load_store.h"
#include "component/numbers/scan_number.h"
#include "support/case_names.h"
#include "support/real_printing.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

using Bytes = std::array<std::uint8_t, 6>;

// The value ParseOperand starts from, so that "unchanged" is visible.
const Real kUntouched = RealFromDouble(42);

struct ReadCase {
  // Becomes the test's name suffix through the lambda at the end of the table, so it must be
  // unique within its table and hold only letters, digits or underscores.
  const char* name;
  const char* text;
  // 0 when the text was read, otherwise a 1-based position in the text.
  int code;
  Real value;  // what v holds afterwards
};

// Each whole number in the table is far below 2^53, so the double holds it exactly and the
// expected value picks up no rounding before it becomes a Real.
Real Of(double d) { return RealFromDouble(d); }

class ParseOperandCodeTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ParseOperandCodeTest, GivesTheCodeAndTheValue) {
  const ReadCase& c = GetParam();
  Real v = kUntouched;
  // No row expects -1, so a call that forgot to set code would fail here.
  int code = -1;
  ParseOperand(c.text, v, code);
  EXPECT_EQ(code, c.code) << '"' << c.text << '"';
  EXPECT_EQ(v, c.value) << '"' << c.text << '"';
}

// Range failures report the position after the text: "1E4999" has 6 characters and gives 7. Syntax
// failures point at the character that stopped reading, as in "1.2.3", which gives 4. The largest
// exponent accepted is 4998, hence $1386 (4998) passes that limit and fails only because the value
// is too large. 1099511627777 is 2^40 + 1, and Reals there are 2 apart, so it lies midway;
// rounding to even would give 2^40, while the row demands 2^40 + 2.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ParseOperandCodeTest,
    testing::ValuesIn(std::vector<ReadCase>{
        {"Integer", "7", 0, Of(7)},
        {"LeadingBlanks", "   7", 0, Of(7)},
        {"PlusSign", "+7", 0, Of(7)},
        {"MinusSign", "-7", 0, Of(-7)},
        {"PointAloneIsZero", ".", 0, Real{}},
        {"MinusPointIsUnsignedZero", "-.", 0, Real{}},
        {"MinusZeroIsUnsignedZero", "-0", 0, Real{}},
        {"PlusPoint", "+.", 0, Real{}},
        {"TrailingPoint", "5.", 0, Of(5)},
        {"LeadingPoint", ".5", 0, Of(0.5)},
        {"LowerCaseExponent", "1e5", 0, Of(100000)},
        {"SignedExponent", "1E+5", 0, Of(100000)},
        {"NegativeExponent", "25E-1", 0, Of(2.5)},
        {"HexExponent", "2E$A", 0, Of(20000000000)},
        {"LowerCaseHexExponent", "2E$a", 0, Of(20000000000)},
        {"NegativeHexExponent", "5E-$1", 0, Of(0.5)},
        {"HexExponentOfManyDigits", "1E$0000000000000001", 0, Of(10)},
        {"DecimalExponentLeadingZeros", "1E00000000000000000001", 0, Of(10)},
        {"FractionAndExponent", ".5E1", 0, Of(5)},
        {"ExponentCancelsFraction", "0.000025E5", 0, Of(2.5)},
        {"HalfwayAboveTwoToTheFortyRoundsAway", "1099511627777", 0, Of(1099511627778)},
        {"NegativeHalfwayRoundsAway", "-1099511627777", 0, Of(-1099511627778)},
        {"BelowSmallestRealIsZero", "1E-39", 0, Real{}},
        {"FarBelowTheExtendedRangeIsZero", "1E-4998", 0, Real{}},
        {"LargestRealFromFourteenDigits", "1.7014118346039E38", 0,
         Real::FromBytes({0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
        // Failures: the 1-based position where reading stopped, value 0.
        {"Empty", "", 1, Real{}},
        {"BlanksOnly", "   ", 4, Real{}},
        {"Letter", "x", 1, Real{}},
        {"PlusAlone", "+", 2, Real{}},
        {"MinusAlone", "-", 2, Real{}},
        {"BlankAfterSign", "- 7", 2, Real{}},
        {"TrailingBlank", "7 ", 2, Real{}},
        {"SecondPoint", "1.2.3", 4, Real{}},
        {"CommaIsNoPoint", "1,5", 2, Real{}},
        {"ExponentWithoutDigits", "1E", 3, Real{}},
        {"ExponentLetterThenLetter", "1Ex", 3, Real{}},
        {"ExponentSignWithoutDigits", "1E+", 4, Real{}},
        {"TwoExponentSigns", "1E+-5", 4, Real{}},
        {"DollarWithoutDigits", "1E$", 4, Real{}},
        {"HexDigitAfterDecimalExponent", "1E1A", 4, Real{}},
        {"TextAfterExponent", "1e5x", 4, Real{}},
        {"ExponentAboveLimit", "1E5000", 7, Real{}},
        {"ExponentJustAboveLimit", "1E4999", 7, Real{}},
        {"NegativeExponentBelowLimit", "1E-4999", 8, Real{}},
        {"BeyondTheExtendedRange", "1E4933", 7, Real{}},
        {"BeyondTheExtendedRangeAfterScaling", "1000E4930", 10, Real{}},
        {"HexExponentAtLimitBeyondRange", "1E$1386", 8, Real{}},
        {"HexExponentDoesNotWrap", "1E$100000001", 13, Real{}},
        {"HexExponentOfManyDigitsDoesNotWrap", "1E$10000000000000000000000001", 30, Real{}},
        // The decimal exponent reader refuses a digit once it has 268435456.
        {"DecimalExponentDigitRefused", "1E2684354560", 12, Real{}},
        {"DecimalExponentLastAcceptedDigit", "1E268435456", 12, Real{}},
        {"DecimalExponentJustBelowCap", "1E2684354550", 13, Real{}},
        // A leading 'e' is refused before reading: code 1, v untouched.
        {"LeadingLowerE", "e5", 1, kUntouched},
        {"LeadingUpperE", "E", 1, kUntouched},
        {"LeadingESignedExponent", "E+5", 1, kUntouched},
        {"LoneLowerE", "e", 1, kUntouched},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Has no value field because a failed scan must always leave plain zero.
struct ScanCase {
  const char* name;
  const char* text;
  int code;
};

class ScanNumberFailureTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanNumberFailureTest, FailsAtThePositionWithValueZero) {
  const ScanResult r = ScanNumber(GetParam().text);
  EXPECT_EQ(r.code, GetParam().code);
  // Comparing the hex text shows the full extended value when the test fails.
  EXPECT_EQ(ExtF80Hex(r.value), ExtF80Hex(ExtF80{}));
}

// The reader itself has no rule for a leading 'e': it fails where a digit or
// '.' was expected.
INSTANTIATE_TEST_SUITE_P(Failures, ScanNumberFailureTest,
                         testing::ValuesIn(std::vector<ScanCase>{
                             {"LeadingE", "E5", 1},
                             {"SignThenE", "-e5", 2},
                             {"BlankThenE", " e5", 2},
                             {"BeyondTheExtendedRange", "1E4933", 7},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReachCase {
  const char* name;
  const char* text;
  // Count of characters from the start that belong to the number; 0 means no number starts there.
  std::size_t reach;
};

class NumberReachTest : public testing::TestWithParam<ReachCase> {};

TEST_P(NumberReachTest, StopsWhereTheNumberEnds) {
  const std::string_view text = GetParam().text;
  const std::size_t reach = NumberReach(text);
  EXPECT_EQ(reach, GetParam().reach);
  // What it reaches over is a number as ScanNumber reads one, unless its
  // exponent is out of range.
  const bool in_range = text != "1E99999";
  // An empty prefix has nothing to scan, and "1E99999" is well formed but its exponent is over
  // ScanNumber's limit, so neither can be expected to give code 0.
  if (reach != 0 && in_range) {
    EXPECT_EQ(ScanNumber(text.substr(0, reach)).code, 0);
  }
}

// NumberReach accepts less than ScanNumber does: signs, leading blanks and '$' exponents are not
// part of its numbers. In "2E$A" it therefore stops after the 2, although ParseOperand reads the
// whole text as 20000000000.
INSTANTIATE_TEST_SUITE_P(Texts, NumberReachTest,
                         testing::ValuesIn(std::vector<ReachCase>{
                             {"BeforeAnOperator", "12+3", 2},
                             {"LeadingPoint", ".5*2", 2},
                             {"TrailingPoint", "5.)", 2},
                             {"PointAlone", ".", 0},
                             {"SignedExponent", "1.5E-3*2", 6},
                             {"LowerCaseExponent", "2e5", 3},
                             // An exponent letter without digits after it is no part of the number.
                             {"LetterAtTheEnd", "2E", 1},
                             {"LetterBeforeAName", "2E+x", 1},
                             {"HexExponent", "2E$A", 1},
                             {"SecondPoint", "1.2.3", 3},
                             {"NoDigitBeforeTheLetter", "E5", 0},
                             {"Sign", "-5", 0},
                             {"Blank", " 5", 0},
                             // The range is ScanNumber's to check.
                             {"ExponentBeyondTheRange", "1E99999", 7},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortWholeCase {
  const char* name;
  const char* text;
  std::size_t reach;  // 0: the general reader's shape
};

class ScanShortWholeTest : public testing::TestWithParam<ShortWholeCase> {};

// Where it reads a number, it reads as far as NumberReach and stores the
// Real that ScanNumber's value stores to.
TEST_P(ScanShortWholeTest, ReadsWhatTheGeneralReaderReads) {
  const std::string_view text = GetParam().text;
  const ShortWhole whole = ScanShortWhole(text);
  // These checks are fatal because the reach is used below to cut the prefix; a wrong one would
  // make the later comparisons meaningless.
  ASSERT_EQ(whole.reach, GetParam().reach);
  // With reach 0 the text is left to the general reader, so there is no value to compare.
  if (whole.reach == 0) return;
  ASSERT_EQ(NumberReach(text), whole.reach);
  const ScanResult scan = ScanNumber(text.substr(0, whole.reach));
  ASSERT_EQ(scan.code, 0);
  // At most twelve digits means a value below 10^12, which is less than 2^40. It fits the Real's
  // 40-bit significand, so both routes must agree exactly, without rounding.
  EXPECT_EQ(StoreReal(scan.value), RealFromDouble(static_cast<double>(whole.value)));
}

// Twelve digits is the longest run accepted and thirteen is refused, even for 1000000000000. A
// point or exponent letter after the digits also gives 0, so "2E" is refused here while
// NumberReach takes its first character.
INSTANTIATE_TEST_SUITE_P(Texts, ScanShortWholeTest,
                         testing::ValuesIn(std::vector<ShortWholeCase>{
                             {"BeforeAnOperator", "12+3", 2},
                             {"Zero", "0", 1},
                             {"LeadingZeros", "007)", 3},
                             {"TwelveDigits", "999999999999*2", 12},
                             {"ThirteenDigits", "1000000000000", 0},
                             {"Point", "5.)", 0},
                             {"Fraction", "1.25", 0},
                             {"Exponent", "2E5", 0},
                             {"LowerCaseExponent", "2e5", 0},
                             // NumberReach stops before the letter; the general path says so.
                             {"LetterAtTheEnd", "2E", 0},
                             {"NoDigit", ".5", 0},
                             {"Name", "A1", 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// The written value is 10^4933 * 10^-4998 = 10^-65, which is well within range, but the digits
// alone exceed the extended maximum of about 1.19E4932. The failure is reported after the whole
// text, 4940 characters giving 4941, not at the digit where the overflow arose.
TEST(ScanNumberTest, FailsAfterTheTextWhenItsDigitsAloneOverflow) {
  const std::string text = "1" + std::string(4933, '0') + "E-4998";
  const ScanResult r = ScanNumber(text);
  EXPECT_EQ(r.code, static_cast<int>(text.size()) + 1);
}

TEST(ScanNumberTest, ReadsTextsFarLongerThanAComponentText) {
  // 13000 fraction digits need two reductions by 10^4096 before the power.
  const ScanResult tiny = ScanNumber("0." + std::string(12999, '0') + "1E4998");
  // The value is 10^-13000 * 10^4998 = 10^-8002, far below the extended range. Underflow counts as
  // a successful read of zero, unlike overflow.
  EXPECT_EQ(tiny.code, 0);
  EXPECT_EQ(ExtF80Hex(tiny.value), ExtF80Hex(ExtF80{}));
  const ScanResult thousandth = ScanNumber("0." + std::string(5000, '0') + "1E4998");
  EXPECT_EQ(thousandth.code, 0);
  // 10^-5001 * 10^4998 is 10^-3. Comparing after StoreReal asks for agreement at Real precision
  // only, since the two texts take different scaling steps and may differ in the last extended
  // bits.
  EXPECT_EQ(StoreReal(thousandth.value), StoreReal(ScanNumber("0.001").value));
}

// ScanNumber must keep the minus of "-0", whereas the ParseOperand table expects the unsigned
// Real{} for the same text.
TEST(ScanNumberTest, KeepsTheSignOfZero) {
  EXPECT_EQ(ExtF80Hex(ScanNumber("-0").value), ExtF80Hex(ExtF80Neg(ExtF80{})));
  EXPECT_EQ(ExtF80Hex(ScanNumber("0").value), ExtF80Hex(ExtF80{}));
}

struct OverflowCase {
  const char* name;
  const char* text;
};

class ParseOperandOverflowTest : public testing::TestWithParam<OverflowCase> {};

// These texts are valid and fit the extended range, so reading succeeds and the failure comes only
// when the value is narrowed to a Real.
TEST_P(ParseOperandOverflowTest, LetsEOverflowLeaveWithVAndCodeUntouched) {
  Real v = kUntouched;
  int code = 99;
  try {
    ParseOperand(GetParam().text, v, code);
    // FAIL returns from the test body, so the checks after the handler run only once EOverflow has
    // been caught.
    FAIL() << "no EOverflow";
  } catch (const EOverflow& e) {
    EXPECT_STREQ(e.what(), "Floating point overflow");
  }
  // The 99 has been replaced by 0 before the exception leaves, so a code of 0 does not by itself
  // prove that v was stored.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(v, kUntouched);
}

// The largest Real is 2^127 - 2^87. OverflowBound is 2^127 - 2^86, midway between it and 2^127; as
// ties round away from zero, it is the smallest magnitude that overflows. 1E4932 is still a valid
// extended value, while 1E4933 is refused with a code and no exception.
INSTANTIATE_TEST_SUITE_P(BeyondTheRealRange, ParseOperandOverflowTest,
                         testing::ValuesIn(std::vector<OverflowCase>{
                             {"JustAboveLargestReal", "1.70141183460392E38"},
                             {"OverflowBound", "170141183460391860479231967448702910464"},
                             {"TenToThe39", "1E39"},
                             {"NegativeTenToThe39", "-1E39"},
                             {"TopOfTheExtendedRange", "1E4932"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
  const char* name;
  const char* text;
  // Exponent byte first, then the fraction from its low byte up, with the sign in the top bit of
  // the last byte. For -2.5 = -1.25 * 2^1 the exponent is 0x81 + 1 = 0x82, and the last byte is
  // 0x80 for the sign plus 0x20 for the fraction 0.25, giving 0xa0.
  Bytes bytes;
};

class ReadBytesTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReadBytesTest, StoresTheDocumentedBytes) {
  Real v;
  int code = -1;
  ParseOperand(GetParam().text, v, code);
  EXPECT_EQ(code, 0);
  // Comparing with a Real built from raw bytes pins the stored layout without relying on
  // RealFromDouble.
  EXPECT_EQ(v, Real::FromBytes(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadBytesTest,
                         testing::ValuesIn(std::vector<LayoutCase>{
                             {"One", "1", {0x81, 0, 0, 0, 0, 0}},
                             {"Hundred", "100", {0x87, 0, 0, 0, 0, 0x48}},
                             {"Half", "0.5", {0x80, 0, 0, 0, 0, 0}},
                             {"MinusTwoAndAHalf", "-2.5", {0x82, 0, 0, 0, 0, 0xa0}},
                             // Slightly above one tenth: the 41st bit rounds away.
                             {"OneTenth", "0.1", {0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c}},
                             {"SmallestReal", "2.93873587705571877E-39", {0x01, 0, 0, 0, 0, 0}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// 1.7E38 is close under the limit of about 1.70141E38, so it must be stored without EOverflow and
// still print back as written.
TEST(ReadTest, ReadsOnePointSevenE38BelowTheLargestReal) {
  Real v;
  int code = -1;
  ParseOperand("1.7E38", v, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FormatNumber(v, 12, '.'), "1.7E38");
}

// Near 2^-128 neighbouring Reals are 2^-167 apart, about 5.3E-51. The nearest one to 3E-39 lies
// about 3.6E-52 below it, which shows once this many digits are printed.
TEST(ReadTest, ThreeTimesTenToTheMinus39IsWrittenBackAsDocumented) {
  Real v;
  int code = -1;
  ParseOperand("3E-39", v, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FormatNumber(v, 20, '.'), "2.99999999999964334E-39");
}

}  // namespace
}  // namespace tallix
