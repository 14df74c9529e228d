// Hard cases of the extended arithmetic with their exact x87 results. Each
// row is checked against the software implementation and against the public
// functions, which run on whichever path this build selected.
#include "component/numbers/ext_f80.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "component/numbers/ext_f80_soft.h"
#include "ext_f80_test_util.h"

namespace tallix {
namespace {

// Feeds tables of operands with hand-fixed results through value-parameterized tests, one suite
// for each shape of signature: two operands, one operand, signed and unsigned integer conversion,
// and comparison. A row travels from its table through INSTANTIATE_TEST_SUITE_P to GetParam, and
// its name becomes part of the test's name. Arithmetic rows also carry an Op, which Soft and
// Public turn into a call. Numeric results are compared as Hex text, since comparing by value
// would take -0 for +0 and never match a NaN; comparisons are checked as plain booleans. The rows
// share no mutable state, so their order does not matter.
constexpr std::uint64_t kLead = 0x8000000000000000;
constexpr ExtF80 kOne = X(0x3FFF, kLead);
constexpr ExtF80 kMinusOne = X(0xBFFF, kLead);
constexpr ExtF80 kTwo = X(0x4000, kLead);
constexpr ExtF80 kThree = X(0x4000, 0xC000000000000000);
constexpr ExtF80 kHalf = X(0x3FFE, kLead);
constexpr ExtF80 kZero = X(0, 0);
constexpr ExtF80 kMinusZero = X(0x8000, 0);
// Exponent field 0 scales like field 1, so one unit here is 2^(-16382 - 63) = 2^-16445.
constexpr ExtF80 kMinDenormal = X(0, 1);
constexpr ExtF80 kMinNormal = X(1, kLead);
constexpr ExtF80 kMax = X(0x7FFE, 0xFFFFFFFFFFFFFFFF);
constexpr ExtF80 kInf = X(0x7FFF, kLead);
constexpr ExtF80 kMinusInf = X(0xFFFF, kLead);
// The answer to an invalid operation such as 0/0 or infinity minus infinity. Its sign bit is set,
// so a positive NaN in its place fails the row.
constexpr ExtF80 kIndefinite = X(0xFFFF, 0xC000000000000000);
constexpr ExtF80 kQuietNaN = X(0x7FFF, 0xC000000000000123);
// Bit 62 is the quiet bit. It is clear here, and the nonzero payload below it is what separates
// this encoding from infinity. Quieting sets bit 62 and keeps the payload 0x456, which gives the
// next constant.
constexpr ExtF80 kSignalingNaN = X(0x7FFF, 0x8000000000000456);
constexpr ExtF80 kSignalingNaNQuieted = X(0x7FFF, 0xC000000000000456);

enum class Op { kAdd, kSub, kMul, kDiv };

// The name has to be unique within its table and made of letters, digits and underscores, because
// GoogleTest builds the test name from it. expected is the exact encoding, with no tolerance.
struct BinaryCase {
  const char* name;
  Op op;
  ExtF80 a;
  ExtF80 b;
  ExtF80 expected;
};

// Calls the software implementation directly, whichever path the public functions take. A new Op
// needs a case both here and in Public.
ExtF80 Soft(Op op, ExtF80 a, ExtF80 b) {
  switch (op) {
    case Op::kAdd:
      return detail::SoftExtF80Add(a, b);
    case Op::kSub:
      return detail::SoftExtF80Sub(a, b);
    case Op::kMul:
      return detail::SoftExtF80Mul(a, b);
    case Op::kDiv:
      return detail::SoftExtF80Div(a, b);
  }
  // Reached only by a value outside the four enumerators, since each case above returns.
  return kIndefinite;
}

ExtF80 Public(Op op, ExtF80 a, ExtF80 b) {
  switch (op) {
    case Op::kAdd:
      return ExtF80Add(a, b);
    case Op::kSub:
      return ExtF80Sub(a, b);
    case Op::kMul:
      return ExtF80Mul(a, b);
    case Op::kDiv:
      return ExtF80Div(a, b);
  }
  return kIndefinite;
}

class ExtF80BinaryTest : public testing::TestWithParam<BinaryCase> {};

TEST_P(ExtF80BinaryTest, GivesTheX87Bits) {
  const BinaryCase& c = GetParam();
  // The expectations below print only the results, so the operands are added to the failure
  // message here.
  SCOPED_TRACE("a=" + Hex(c.a) + " b=" + Hex(c.b));
  // EXPECT rather than ASSERT lets the public function be checked even when the software result is
  // wrong, which shows whether one or both differ.
  EXPECT_EQ(Hex(Soft(c.op, c.a, c.b)), Hex(c.expected));
  EXPECT_EQ(Hex(Public(c.op, c.a, c.b)), Hex(c.expected));
}

// Ties are built from exponent distance: 64 below an operand's exponent is half its ulp. For kMax
// that is 0x7FFE - 64 = 0x7FBE, and as the last bit of kMax is odd, the tie rounds up and
// overflows. With two NaNs the larger significand wins, and the raw significands are what count:
// 0xBFFFFFFFFFFFFFFF loses to 0xC000000000000123, though it would win if it were quieted to all
// ones first. An unnormal operand is invalid even beside a quiet NaN.
const BinaryCase kAddSubCases[] = {
    // 2^-64 is half an ulp of 1.
    {"HalfUlpTiesDownToEven", Op::kAdd, kOne, X(0x3FBF, kLead), kOne},
    {"HalfUlpTiesUpToEven", Op::kAdd, X(0x3FFF, kLead | 1), X(0x3FBF, kLead), X(0x3FFF, kLead | 2)},
    {"JustAboveHalfUlpRoundsUp", Op::kAdd, kOne, X(0x3FBF, kLead | 1), X(0x3FFF, kLead | 1)},
    {"JustBelowHalfUlpRoundsDown", Op::kAdd, kOne, X(0x3FBE, 0xFFFFFFFFFFFFFFFF), kOne},
    {"TieCarriesIntoNextBinade", Op::kAdd, X(0x3FFF, 0xFFFFFFFFFFFFFFFF), X(0x3FBF, kLead), kTwo},
    {"CancellationIsExact", Op::kSub, kOne, X(0x3FFE, 0xFFFFFFFFFFFFFFFF), X(0x3FBF, kLead)},
    // 1 - 2^-64 + 2^-128: bits far below the sum must not fake a tie.
    {"FarSubtrahendRoundsToNearest", Op::kSub, kOne, X(0x3FBE, 0xFFFFFFFFFFFFFFFF),
     X(0x3FFE, 0xFFFFFFFFFFFFFFFF)},
    {"SubtractionTieGoesToEven", Op::kSub, kOne, X(0x3FBE, kLead), kOne},
    {"OppositeValuesGivePlusZero", Op::kAdd, X(0xBFFF, 0xC000000000000000),
     X(0x3FFF, 0xC000000000000000), kZero},
    {"EqualValuesSubtractToPlusZero", Op::kSub, kMinusOne, kMinusOne, kZero},
    {"MinusZeroPlusMinusZero", Op::kAdd, kMinusZero, kMinusZero, kMinusZero},
    {"MinusZeroPlusZero", Op::kAdd, kMinusZero, kZero, kZero},
    {"MinusZeroMinusZero", Op::kSub, kMinusZero, kZero, kMinusZero},
    {"ZeroMinusZero", Op::kSub, kZero, kZero, kZero},
    {"DenormalsAddExactly", Op::kAdd, kMinDenormal, kMinDenormal, X(0, 2)},
    {"DenormalsCarryIntoNormal", Op::kAdd, X(0, 0x4000000000000000), X(0, 0x4000000000000000),
     kMinNormal},
    {"NormalsCancelToDenormal", Op::kSub, X(1, kLead | 1), kMinNormal, kMinDenormal},
    {"MaxPlusMaxOverflows", Op::kAdd, kMax, kMax, kInf},
    {"MaxPlusHalfUlpOverflows", Op::kAdd, kMax, X(0x7FBE, kLead), kInf},
    {"MaxPlusLessThanHalfUlpStays", Op::kAdd, kMax, X(0x7FBD, 0xFFFFFFFFFFFFFFFF), kMax},
    {"NegativeOverflow", Op::kSub, X(0xFFFE, 0xFFFFFFFFFFFFFFFF), kMax, kMinusInf},
    {"InfinityMinusInfinityIsInvalid", Op::kSub, kInf, kInf, kIndefinite},
    {"InfinityPlusMinusInfinityIsInvalid", Op::kAdd, kInf, kMinusInf, kIndefinite},
    {"InfinityPlusFinite", Op::kAdd, kMinusOne, kMinusInf, kMinusInf},
    {"QuietNaNPassesThrough", Op::kAdd, kQuietNaN, kOne, kQuietNaN},
    {"SignalingNaNIsQuieted", Op::kAdd, kOne, kSignalingNaN, kSignalingNaNQuieted},
    {"QuietNaNBeatsSignalingNaN", Op::kAdd, X(0x7FFF, 0xBFFFFFFFFFFFFFFF), kQuietNaN, kQuietNaN},
    {"LargerSignificandWins", Op::kAdd, X(0xFFFF, 0xC000000000000002),
     X(0x7FFF, 0xC000000000000001), X(0xFFFF, 0xC000000000000002)},
    {"EqualSignificandsGiveThePositiveNaN", Op::kAdd, X(0xFFFF, 0xC000000000000001),
     X(0x7FFF, 0xC000000000000001), X(0x7FFF, 0xC000000000000001)},
    {"SubtractionKeepsTheNaNSign", Op::kSub, kOne, X(0xFFFF, 0xC000000000000005),
     X(0xFFFF, 0xC000000000000005)},
    {"UnnormalIsInvalid", Op::kAdd, X(0x3FFF, 0x4000000000000000), kQuietNaN, kIndefinite},
};

// Denormal results are easiest to read in units of the smallest denormal: half of 1 is 0.5 and
// ties to 0, 0.75 rounds to 1, and half of 3 is 1.5 and ties to 2. In the normal range,
// significand tails of 1 and 3 times 1.5 give 1.5 and 4.5, which go to 2 and 4, so ties are seen
// to move both up and down. A product that underflows to zero still keeps its sign.
const BinaryCase kMulCases[] = {
    // (1 + 2^-63) * 1.5 ends in exactly half an ulp.
    {"TieRoundsUpToEven", Op::kMul, X(0x3FFF, kLead | 1), X(0x3FFF, 0xC000000000000000),
     X(0x3FFF, 0xC000000000000002)},
    {"TieStaysEven", Op::kMul, X(0x3FFF, kLead | 3), X(0x3FFF, 0xC000000000000000),
     X(0x3FFF, 0xC000000000000004)},
    {"MinNormalHalvedIsExactDenormal", Op::kMul, kMinNormal, kHalf, X(0, 0x4000000000000000)},
    {"HalfTheMinDenormalTiesToZero", Op::kMul, kMinDenormal, kHalf, kZero},
    {"NegativeUnderflowKeepsSign", Op::kMul, X(0x8000, 1), kHalf, kMinusZero},
    {"ThreeQuartersOfMinDenormalRoundsUp", Op::kMul, kMinDenormal, X(0x3FFE, 0xC000000000000000),
     kMinDenormal},
    {"DenormalTieGoesToEven", Op::kMul, X(0, 3), kHalf, X(0, 2)},
    {"DenormalTimesLargeIsNormal", Op::kMul, kMinDenormal, X(0x7E7F, kLead), X(0x3E42, kLead)},
    {"UnderflowToZero", Op::kMul, kMinNormal, kMinNormal, kZero},
    {"OverflowToInfinity", Op::kMul, kMax, kTwo, kInf},
    {"NegativeOverflow", Op::kMul, kMax, X(0xC000, kLead), kMinusInf},
    {"InfinityTimesZeroIsInvalid", Op::kMul, kInf, kMinusZero, kIndefinite},
    {"MinusZeroTimesPositive", Op::kMul, kMinusZero, kOne, kMinusZero},
    {"InfinityTimesNegative", Op::kMul, kInf, kMinusOne, kMinusInf},
    {"SignalingNaNTimesZero", Op::kMul, kZero, kSignalingNaN, kSignalingNaNQuieted},
};

// The digits of 1/3 go on as 0xAAAA..., so the part cut off is two thirds of an ulp and the last
// digit rounds up to B. The denormal ties 3/2 and 5/2 both give 2, which neither rounding halves
// up nor rounding them down would do. Dividing by a denormal needs its leading zeros accounted
// for: 2^-100 / 2^-16445 is 2^16345, with the biased exponent 16383 + 16345 = 0x7FD8.
const BinaryCase kDivCases[] = {
    {"OneThird", Op::kDiv, kOne, kThree, X(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
    {"TwoThirds", Op::kDiv, kTwo, kThree, X(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
    {"HalfTheMinDenormalTiesToZero", Op::kDiv, kMinDenormal, kTwo, kZero},
    {"DenormalTieGoesUpToEven", Op::kDiv, X(0, 3), kTwo, X(0, 2)},
    {"DenormalTieGoesDownToEven", Op::kDiv, X(0, 5), kTwo, X(0, 2)},
    {"DivisionByZero", Op::kDiv, kOne, kZero, kInf},
    {"DivisionByMinusZero", Op::kDiv, kOne, kMinusZero, kMinusInf},
    {"ZeroOverZeroIsInvalid", Op::kDiv, kZero, kMinusZero, kIndefinite},
    {"InfinityOverInfinityIsInvalid", Op::kDiv, kMinusInf, kInf, kIndefinite},
    {"NegativeOverInfinityIsMinusZero", Op::kDiv, kMinusOne, kInf, kMinusZero},
    {"OverflowToInfinity", Op::kDiv, kMax, kHalf, kInf},
    {"UnderflowToZero", Op::kDiv, kMinNormal, kMax, kZero},
    // 2^-100 / 2^-16445.
    {"DenormalDivisor", Op::kDiv, X(0x3F9B, kLead), kMinDenormal, X(0x7FD8, kLead)},
    {"QuotientOfDenormals", Op::kDiv, X(0, 3), X(0, 2), X(0x3FFF, 0xC000000000000000)},
};

// Without a name generator GoogleTest would number the cases, and a failure would not say which
// row it came from.
std::string CaseName(const testing::TestParamInfo<BinaryCase>& info) { return info.param.name; }

// The prefixes keep the three tables apart, as some row names, such as NegativeOverflow, occur in
// more than one.
INSTANTIATE_TEST_SUITE_P(AddSub, ExtF80BinaryTest, testing::ValuesIn(kAddSubCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Mul, ExtF80BinaryTest, testing::ValuesIn(kMulCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Div, ExtF80BinaryTest, testing::ValuesIn(kDivCases), CaseName);

struct UnaryCase {
  const char* name;
  ExtF80 a;
  ExtF80 expected;
};

class ExtF80RoundToIntTest : public testing::TestWithParam<UnaryCase> {};

TEST_P(ExtF80RoundToIntTest, RoundsToNearestEven) {
  const UnaryCase& c = GetParam();
  EXPECT_EQ(Hex(detail::SoftExtF80RoundToInt(c.a)), Hex(c.expected));
  EXPECT_EQ(Hex(ExtF80RoundToInt(c.a)), Hex(c.expected));
}

// The halves 0.5, 1.5, 2.5 and 3.5 go to 0, 2, 2 and 4, and a negative value that rounds to zero
// gives -0. Exponent 0x403D means 2^62, where just one fraction bit is left: all ones there is
// 2^63 - 0.5, whose tie carries out of the significand and raises the exponent to 0x403E. From
// that exponent on there are no fraction bits and finite values come back unchanged.
const UnaryCase kRoundToIntCases[] = {
    {"HalfTiesToZero", kHalf, kZero},
    {"OneAndAHalfTiesToTwo", X(0x3FFF, 0xC000000000000000), kTwo},
    {"TwoAndAHalfTiesToTwo", X(0x4000, 0xA000000000000000), kTwo},
    {"ThreeAndAHalfTiesToFour", X(0x4000, 0xE000000000000000), X(0x4001, kLead)},
    {"MinusHalfTiesToMinusZero", X(0xBFFE, kLead), kMinusZero},
    {"MinusTwoAndAHalfTiesToMinusTwo", X(0xC000, 0xA000000000000000), X(0xC000, kLead)},
    {"JustAboveHalfIsOne", X(0x3FFE, kLead | 1), kOne},
    {"JustBelowHalfIsZero", X(0x3FFD, 0xFFFFFFFFFFFFFFFF), kZero},
    {"MinusQuarterIsMinusZero", X(0xBFFD, kLead), kMinusZero},
    // 2^62 + 0.5 and 2^62 + 1.5: the last fraction bit of the format.
    {"LastFractionBitTiesDown", X(0x403D, kLead | 1), X(0x403D, kLead)},
    {"LastFractionBitTiesUp", X(0x403D, kLead | 3), X(0x403D, kLead | 4)},
    {"CarryIntoTwoToThe63", X(0x403D, 0xFFFFFFFFFFFFFFFF), X(0x403E, kLead)},
    {"TwoToThe63PlusOneStays", X(0x403E, kLead | 1), X(0x403E, kLead | 1)},
    {"MaxStays", kMax, kMax},
    {"DenormalIsZero", X(0, 0x7FFFFFFFFFFFFFFF), kZero},
    {"NegativeDenormalIsMinusZero", X(0x8000, 5), kMinusZero},
    {"MinusZeroStays", kMinusZero, kMinusZero},
    {"InfinityStays", kMinusInf, kMinusInf},
    {"QuietNaNStays", kQuietNaN, kQuietNaN},
    {"SignalingNaNIsQuieted", kSignalingNaN, kSignalingNaNQuieted},
};

// CaseName accepts only BinaryCase rows, so the other suites use a generic lambda.
INSTANTIATE_TEST_SUITE_P(Cases, ExtF80RoundToIntTest, testing::ValuesIn(kRoundToIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct I64Case {
  const char* name;
  std::int64_t i;
  ExtF80 expected;
};

class I64ToExtF80Test : public testing::TestWithParam<I64Case> {};

// No rounding can occur: the 64-bit significand holds the magnitude of any 64-bit integer.
TEST_P(I64ToExtF80Test, ConvertsExactly) {
  const I64Case& c = GetParam();
  EXPECT_EQ(Hex(detail::SoftI64ToExtF80(c.i)), Hex(c.expected));
  EXPECT_EQ(Hex(I64ToExtF80(c.i)), Hex(c.expected));
}

// The magnitude of Min, 2^63, does not fit in int64_t, so a conversion that negates its argument
// as a signed number would overflow on this row. Max is 63 one bits; moving its leading one up to
// bit 63 leaves a zero at the bottom, hence the final E and the exponent 0x403D. Zero has no
// leading one to move and must come out as +0.
INSTANTIATE_TEST_SUITE_P(
    Cases, I64ToExtF80Test,
    testing::Values(I64Case{"Zero", 0, kZero}, I64Case{"One", 1, kOne},
                    I64Case{"MinusOne", -1, kMinusOne}, I64Case{"Three", 3, kThree},
                    I64Case{"Min", std::numeric_limits<std::int64_t>::min(), X(0xC03E, kLead)},
                    I64Case{"Max", std::numeric_limits<std::int64_t>::max(),
                            X(0x403D, 0xFFFFFFFFFFFFFFFE)}),
    [](const auto& info) { return std::string(info.param.name); });

struct U64Case {
  const char* name;
  std::uint64_t i;
  ExtF80 expected;
};

class Ui64ToExtF80Test : public testing::TestWithParam<U64Case> {};

TEST_P(Ui64ToExtF80Test, ConvertsExactly) {
  const U64Case& c = GetParam();
  EXPECT_EQ(Hex(detail::SoftUi64ToExtF80(c.i)), Hex(c.expected));
  EXPECT_EQ(Hex(Ui64ToExtF80(c.i)), Hex(c.expected));
}

// TwoToThe63 and Max have bit 63 set, so reading them as signed would make them negative. They
// already fill the significand and need no shift, which puts the exponent at 0x3FFF + 63 = 0x403E.
INSTANTIATE_TEST_SUITE_P(Cases, Ui64ToExtF80Test,
                         testing::Values(U64Case{"Zero", 0, kZero}, U64Case{"One", 1, kOne},
                                         U64Case{"TwoToThe63", kLead, X(0x403E, kLead)},
                                         U64Case{"Max", std::numeric_limits<std::uint64_t>::max(),
                                                 X(0x403E, 0xFFFFFFFFFFFFFFFF)}),
                         [](const auto& info) { return std::string(info.param.name); });

// All three answers are stated because none can be derived by negating another: with a NaN operand
// eq, lt and le are all false, so le is not the opposite of b < a.
struct CompareCase {
  const char* name;
  ExtF80 a;
  ExtF80 b;
  bool eq;
  bool lt;
  bool le;
};

class ExtF80CompareTest : public testing::TestWithParam<CompareCase> {};

TEST_P(ExtF80CompareTest, ComparesAsTheX87) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(detail::SoftExtF80Eq(c.a, c.b), c.eq);
  EXPECT_EQ(detail::SoftExtF80Lt(c.a, c.b), c.lt);
  EXPECT_EQ(detail::SoftExtF80Le(c.a, c.b), c.le);
  EXPECT_EQ(ExtF80Eq(c.a, c.b), c.eq);
  EXPECT_EQ(ExtF80Lt(c.a, c.b), c.lt);
  EXPECT_EQ(ExtF80Le(c.a, c.b), c.le);
}

// Each pair is compared only in the order written, which is why the two zeros appear both ways
// round. For negatives the larger encoding is the smaller number: -2 has 0xC000 against 0xBFFF for
// -1, so -1 < -2 has to be false. The two zeros differ in their sign bit yet are equal, while a
// NaN differs even from its own identical bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtF80CompareTest,
    testing::Values(
        CompareCase{"ZeroEqualsMinusZero", kZero, kMinusZero, true, false, true},
        CompareCase{"MinusZeroEqualsZero", kMinusZero, kZero, true, false, true},
        CompareCase{"EqualValues", kOne, kOne, true, false, true},
        CompareCase{"LastBitDecides", X(0x3FFF, kLead | 1), X(0x3FFF, kLead | 2), false, true,
                    true},
        CompareCase{"Greater", kTwo, kOne, false, false, false},
        CompareCase{"NegativesOrderReversed", kMinusOne, X(0xC000, kLead), false, false, false},
        CompareCase{"DenormalAboveZero", kZero, kMinDenormal, false, true, true},
        CompareCase{"NegativeDenormalAboveMinusOne", kMinusOne, X(0x8000, 1), false, true, true},
        CompareCase{"MinusInfinityBelowMinusMax", kMinusInf, X(0xFFFE, 0xFFFFFFFFFFFFFFFF), false,
                    true, true},
        CompareCase{"InfinityEqualsItself", kInf, kInf, true, false, true},
        CompareCase{"NaNIsUnorderedWithItself", kQuietNaN, kQuietNaN, false, false, false},
        CompareCase{"NaNIsUnorderedWithNumbers", kOne, kSignalingNaN, false, false, false},
        CompareCase{"NaNIsUnorderedWithInfinity", kIndefinite, kInf, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallix
