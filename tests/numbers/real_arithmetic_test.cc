// The direct operations of two Reals against the extended path they replace,
// StoreReal(ExtF80Op(LoadReal(a), LoadReal(b))), bit for bit, exceptions
// included: hard cases by hand, then seeded random operations drawn to land
// on the boundaries of the double rounding.
//
// TALLIX_CROSSCHECK_OPS sets the number of random operations (default 10^6);
// TALLIX_CROSSCHECK_SEED repeats a run (the seed is printed on failure).
#include "component/numbers/real_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"
#include "component/rules/arithmetic.h"
#include "support/case_names.h"
#include "support/real_printing.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

enum class Op { kAdd, kSub, kMul, kDiv };

const char* OpName(Op op) {
  switch (op) {
    case Op::kAdd:
      return "+";
    case Op::kSub:
      return "-";
    case Op::kMul:
      return "*";
    case Op::kDiv:
      return "/";
  }
  return "?";
}

// A stored result, or nullopt for EOverflow.
using Outcome = std::optional<Real>;

template <typename F>
Outcome Catching(F f) {
  try {
    return f();
  } catch (const EOverflow&) {
    return std::nullopt;
  }
}

Outcome Extended(Op op, Real a, Real b) {
  return Catching([&] {
    const ExtF80 x = LoadReal(a), y = LoadReal(b);
    switch (op) {
      case Op::kAdd:
        return StoreReal(ExtF80Add(x, y));
      case Op::kSub:
        return StoreReal(ExtF80Sub(x, y));
      case Op::kMul:
        return StoreReal(ExtF80Mul(x, y));
      case Op::kDiv:
        return StoreReal(ExtF80Div(x, y));
    }
    return Real{};
  });
}

Outcome Direct(Op op, Real a, Real b) {
  return Catching([&] {
    switch (op) {
      case Op::kAdd:
        return RealAdd(a, b);
      case Op::kSub:
        return RealSub(a, b);
      case Op::kMul:
        return RealMul(a, b);
      case Op::kDiv:
        return RealDiv(a, b);
    }
    return Real{};
  });
}

// The Reals, as doubles, each direct path gives by itself (NaN where it
// declines): the near one, the exact one (the near one again for division),
// and for sums the exact tie decided in line.
struct PathValues {
  double near;
  double exact;
  double tie = std::numeric_limits<double>::quiet_NaN();
};

PathValues Paths(Op op, Real a, Real b) {
  const std::uint64_t x = a.Word();
  const std::uint64_t y = op == Op::kSub ? b.Word() ^ Real::kSignBit : b.Word();
  const double p = detail::WordToDouble(x), q = detail::WordToDouble(y);
  switch (op) {
    case Op::kAdd:
    case Op::kSub:
      return {detail::NearDoubleToReal(p + q), detail::ExactRealAdd(x, y),
              detail::ExactSumToReal(p + q, p, q)};
    case Op::kMul:
      return {detail::NearDoubleToReal(p * q), detail::ExactRealMul(x, y)};
    case Op::kDiv:
      return {detail::NearDoubleToReal(p / q), detail::NearDoubleToReal(p / q)};
  }
  const double declined = std::numeric_limits<double>::quiet_NaN();
  return {declined, declined};
}

bool AnswersDirectly(Op op, Real a, Real b) {
  const PathValues v = Paths(op, a, b);
  return v.near == v.near || v.exact == v.exact || v.tie == v.tie;
}

// Where a path answers, its answer is the extended one; "" when all agree.
std::string PathDifference(Op op, Real a, Real b, const std::optional<Real>& extended) {
  const PathValues v = Paths(op, a, b);
  for (const auto& [name, value] :
       {std::pair{"near", v.near}, std::pair{"exact", v.exact}, std::pair{"tie", v.tie}}) {
    if (value != value) continue;
    if (!extended || !(detail::FromRealDouble(value) == *extended)) {
      std::ostringstream os;
      PrintTo(detail::FromRealDouble(value), &os);
      return std::string(name) + " path gives " + os.str();
    }
  }
  return "";
}

std::string Show(const Outcome& o) {
  if (!o) return "EOverflow";
  std::ostringstream os;
  PrintTo(*o, &os);
  return os.str();
}

// sig is the whole 40-bit significand, 2^39 <= sig < 2^40.
Real R(bool negative, int biased, std::uint64_t sig) {
  return Real::FromWord(detail::Pack(negative, biased, sig));
}

constexpr std::uint64_t kLead = std::uint64_t{1} << 39;
constexpr std::uint64_t kOnes = (std::uint64_t{1} << 40) - 1;

struct HardCase {
  const char* name;
  Op op;
  Real a;
  Real b;
  bool direct;  // the shape the direct path must answer itself
};

class RealArithmeticHardCaseTest : public testing::TestWithParam<HardCase> {};

TEST_P(RealArithmeticHardCaseTest, MatchesTheExtendedPath) {
  const HardCase& c = GetParam();
  EXPECT_EQ(Show(Direct(c.op, c.a, c.b)), Show(Extended(c.op, c.a, c.b)));
  EXPECT_EQ(PathDifference(c.op, c.a, c.b, Extended(c.op, c.a, c.b)), "");
  if (c.direct) {
    EXPECT_TRUE(AnswersDirectly(c.op, c.a, c.b));
  }
}

// 2^40 - 2^15: 25 places below 2^64, the difference keeps exactly 64 bits,
// the widest that the 64-bit rounding leaves as they are.
constexpr std::uint64_t kSixtyFourBitsApart = kOnes - (std::uint64_t{1} << 15) + 1;
// The bits below the 40th of a product at the lift boundary: 1/2 - 2^-25.
constexpr std::uint64_t kThresholdLow40 = (std::uint64_t{1} << 39) - (std::uint64_t{1} << 15);

INSTANTIATE_TEST_SUITE_P(
    Shapes, RealArithmeticHardCaseTest,
    testing::Values(
        // 2^40 + 1: an exact tie at the 41st bit goes away from zero.
        HardCase{"TieAwayFromZero", Op::kAdd, R(false, 168, kOnes), R(false, 129, kLead), true},
        HardCase{"NegativeTieAwayFromZero", Op::kAdd, R(true, 168, kOnes), R(true, 129, kLead),
                 true},
        // b 41 places below a, at the midpoint less 2^-25 and just under it.
        HardCase{"DoubleRoundingLiftsToTheMidpoint", Op::kAdd, R(false, 170, kLead),
                 R(false, 129, kOnes - (std::uint64_t{1} << 16) + 1), true},
        HardCase{"JustBelowTheLiftStaysDown", Op::kAdd, R(false, 170, kLead),
                 R(false, 129, kOnes - (std::uint64_t{1} << 16)), true},
        HardCase{"FortyOnePlacesApartAllOnes", Op::kAdd, R(false, 170, kOnes), R(false, 129, kOnes),
                 true},
        HardCase{"FortyTwoPlacesApartKeepsTheLarger", Op::kAdd, R(false, 171, kOnes),
                 R(false, 129, kOnes), true},
        HardCase{"FarApartDifferenceKeepsTheLarger", Op::kSub, R(false, 200, kLead),
                 R(false, 100, kOnes), true},
        HardCase{"DifferenceFromAPowerOfTwoFortyOneApart", Op::kSub, R(false, 170, kLead),
                 R(false, 129, kOnes), true},
        HardCase{"DifferenceFromAPowerOfTwoTwentyFiveApart", Op::kSub, R(false, 154, kLead),
                 R(false, 129, kSixtyFourBitsApart), true},
        HardCase{"ExactCancellationIsPlusZero", Op::kSub, R(true, 140, kOnes), R(true, 140, kOnes),
                 true},
        HardCase{"CancellationToFewBits", Op::kSub, R(false, 140, kLead + 3), R(false, 140, kLead),
                 true},
        HardCase{"ZeroWithStrayBytesIsZero", Op::kAdd, Real::FromWord(0x8000'0000'1200),
                 R(true, 129, kLead), true},
        HardCase{"ZeroMinusXIsMinusX", Op::kSub, Real{}, R(false, 129, kLead + 5), true},
        HardCase{"SumOverflows", Op::kAdd, R(false, 255, kOnes), R(false, 255, kOnes), false},
        HardCase{"SumRoundsUpToOverflow", Op::kAdd, R(false, 255, kOnes), R(false, 215, kLead),
                 false},
        HardCase{"DifferenceUnderflowsToZero", Op::kSub, R(false, 2, kLead + 1), R(false, 2, kLead),
                 false},
        // (2^39 + 1)(2^39 + 2^38 - 2^14): the bits below the 40th are exactly the
        // midpoint less 2^-25, which goes up; one unit of b less goes down.
        HardCase{"ProductAtTheLiftBoundary", Op::kMul, R(false, 129, kLead | 1),
                 R(false, 129, kLead + (kLead >> 1) - (std::uint64_t{1} << 14)), true},
        HardCase{"ProductJustBelowTheLiftBoundary", Op::kMul, R(false, 129, kLead | 1),
                 R(false, 129, kLead + (kLead >> 1) - (std::uint64_t{1} << 14) - 1), true},
        HardCase{"ProductOverflows", Op::kMul, R(false, 200, kLead), R(false, 200, kLead), false},
        HardCase{"ProductRoundsUpToOverflow", Op::kMul, R(false, 255, kOnes), R(false, 129, kOnes),
                 false},
        // Just below 2^-128: the 64-bit rounding may lift it to the smallest
        // Real, which the store keeps; the rest is zero.
        HardCase{"ProductBelowTheSmallestReal", Op::kMul, R(false, 1, kLead), R(false, 128, kOnes),
                 false},
        HardCase{"ProductOfZeroAndAnything", Op::kMul, Real{}, R(true, 255, kOnes), true},
        HardCase{"QuotientExact", Op::kDiv, R(false, 132, kLead + kLead / 4),
                 R(false, 130, kLead + kLead / 2), true},
        HardCase{"QuotientOfPowersOfTwo", Op::kDiv, R(true, 129, kLead), R(false, 140, kLead),
                 true},
        HardCase{"QuotientOneThird", Op::kDiv, R(false, 129, kLead),
                 R(false, 130, kLead | kLead >> 1), true},
        HardCase{"QuotientJustBelowOne", Op::kDiv, R(false, 129, kOnes - 1), R(false, 129, kOnes),
                 true},
        // 1 + 2^-40 + 2^-80...: just above the midpoint, too close for a double.
        HardCase{"QuotientNextToTheMidpoint", Op::kDiv, R(false, 129, kOnes),
                 R(false, 129, kOnes - 1), false},
        HardCase{"QuotientByZeroOverflows", Op::kDiv, R(false, 129, kLead), Real{}, false},
        HardCase{"ZeroByZeroOverflows", Op::kDiv, Real{}, Real::FromWord(0x1234'5600), false},
        HardCase{"QuotientOverflows", Op::kDiv, R(false, 255, kOnes), R(false, 128, kLead), false},
        HardCase{"QuotientAtTheBottomBinade", Op::kDiv, R(false, 2, kLead), R(false, 130, kOnes),
                 false},
        HardCase{"QuotientBelowTheSmallestReal", Op::kDiv, R(false, 1, kLead), R(false, 131, kLead),
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

std::uint64_t EnvOr(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 0);
}

// Inverse of an odd number modulo 2^64, by Newton's iteration.
std::uint64_t InverseMod64(std::uint64_t odd) {
  std::uint64_t x = odd;  // right to 3 bits
  for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
  return x;
}

class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
  bool Coin() { return (rng_() & 1) != 0; }
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<std::uint64_t>(hi - lo + 1)));
  }

  // A 40-bit significand in shapes that make exact results and ties likely.
  std::uint64_t Sig() {
    switch (Below(6)) {
      case 0:
      case 1:
        return kLead | (rng_() & kOnes);
      case 2: {
        std::uint64_t sig = kLead;
        for (std::uint64_t n = Below(4); n > 0; --n) sig |= std::uint64_t{1} << Below(40);
        return sig;
      }
      case 3:
        return kLead | ((kOnes >> Below(40)) << Below(40) & kOnes);
      case 4:
        return Below(2) == 0 ? kOnes - Below(4) : kLead + Below(4);
      default:
        // Short decimals and small integers: a few significant bits.
        return (kLead | (rng_() & kOnes)) & ~((std::uint64_t{1} << Below(40)) - 1);
    }
  }

  int Exponent() {
    switch (Below(4)) {
      case 0:
        return Between(1, 255);
      case 1:
        return Between(1, 30);
      case 2:
        return Between(225, 255);
      default:
        return Between(110, 150);
    }
  }

  Real Any() {
    if (Below(50) == 0) {
      // A zero, sometimes with stray bytes.
      return Real::FromWord(Coin() ? 0 : rng_() << 8 & 0xFFFF'FFFF'FF00);
    }
    return R(Coin(), Exponent(), Sig());
  }

  // b at a chosen distance below or above a, to cover every alignment.
  Real Near(Real a) {
    const int e = a.IsZero() ? 129 : a.BiasedExponent();
    const int exponent = e + Between(-45, 45);
    return R(Coin(), exponent < 1 ? 1 : exponent > 255 ? 255 : exponent, Sig());
  }

  // b such that a * b has its bits below the 40th (39 of them for a product
  // below 2^79) next to the lift boundary or the midpoint: with a odd, the
  // product's low 39 bits follow b's modulo 2^39.
  Real NearBoundaryFactor(Real& a) {
    std::uint64_t sig_a = kLead | a.Fraction() | 1;
    a = R(a.Sign(), a.BiasedExponent(), sig_a);
    const std::uint64_t mask = (std::uint64_t{1} << 39) - 1;
    const std::uint64_t targets[] = {(std::uint64_t{1} << 38) - (std::uint64_t{1} << 14),
                                     std::uint64_t{1} << 38, kThresholdLow40 & mask};
    const std::uint64_t low =
        (targets[Below(3)] + static_cast<std::uint64_t>(Between(-2, 2))) & mask;
    const std::uint64_t sig_b = (low * InverseMod64(sig_a) & mask) | kLead;
    return R(Coin(), Between(100, 158), sig_b);
  }

 private:
  std::mt19937_64 rng_;
};

class RealArithmeticCrossCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    seed_ = EnvOr("TALLIX_CROSSCHECK_SEED", std::random_device{}());
    ops_ = EnvOr("TALLIX_CROSSCHECK_OPS", 1'000'000);
  }

  // Checks one operation; false (with a report) on the first difference.
  bool Check(Op op, Real a, Real b) {
    const Outcome direct = Direct(op, a, b);
    const Outcome extended = Extended(op, a, b);
    const std::string paths = PathDifference(op, a, b, extended);
    if (direct.has_value() == extended.has_value() && (!direct || *direct == *extended) &&
        paths.empty()) {
      answered_ += AnswersDirectly(op, a, b) ? 1 : 0;
      return true;
    }
    ADD_FAILURE() << "seed " << seed_ << ": " << RealBytesHex(a) << " " << OpName(op) << " "
                  << RealBytesHex(b) << ": direct " << Show(direct) << ", extended "
                  << Show(extended) << " " << paths;
    return false;
  }

  std::uint64_t seed_ = 0;
  std::uint64_t ops_ = 0;
  std::uint64_t answered_ = 0;
};

TEST_F(RealArithmeticCrossCheckTest, AllFourOperations) {
  Operands source(seed_);
  std::uint64_t checked = 0;
  for (std::uint64_t i = 0; i < ops_; ++i) {
    Real a = source.Any();
    Real b;
    switch (source.Below(4)) {
      case 0:
        b = source.Any();
        break;
      case 1:
        b = source.NearBoundaryFactor(a);
        break;
      default:
        b = source.Near(a);
        break;
    }
    const auto op = static_cast<Op>(source.Below(4));
    if (!Check(op, a, b)) return;
    ++checked;
  }
  // A direct path that declined everything would pass the comparison. About
  // one operation in seven here leaves the Real range or nears its bottom.
  EXPECT_GT(answered_, checked * 3 / 4) << "seed " << seed_;
}

TEST_F(RealArithmeticCrossCheckTest, Comparisons) {
  Operands source(seed_);
  for (std::uint64_t i = 0; i < ops_ / 4; ++i) {
    const Real a = source.Any();
    const Real b = source.Below(4) == 0 ? a : source.Near(a);
    const ExtF80 x = LoadReal(a), y = LoadReal(b);
    if (RealEq(a, b) != ExtF80Eq(x, y) || RealLt(a, b) != ExtF80Lt(x, y)) {
      FAIL() << "seed " << seed_ << ": " << RealBytesHex(a) << " against " << RealBytesHex(b);
    }
  }
}

// A whole extended value below 2^62 in magnitude as an integer.
std::int64_t WholeToInt64(ExtF80 n) {
  if (ExtF80IsZero(n)) return 0;
  const auto magnitude = static_cast<std::int64_t>(n.signif >> (63 - (ExtF80Exp(n) - kExtF80Bias)));
  return ExtF80Sign(n) ? -magnitude : magnitude;
}

// The power and the remainder read their whole numbers off the Real and
// multiply and divide on the direct path; here the same steps on the
// extended path: ExtF80RoundToInt, then stored products.
detail::OpStatus ExtendedPower(Real left, Real right, Real& result) {
  const std::int64_t n = WholeToInt64(ExtF80RoundToInt(LoadReal(right)));
  const ExtF80 one = Ui64ToExtF80(1);
  if (n == 0) {
    result = StoreReal(one);
    return detail::OpStatus::kOk;
  }
  if (left.IsZero() && n < 0) return detail::OpStatus::kDivideByZero;
  result = left;
  try {
    for (std::int64_t i = 1; (n < 0 ? -n : n) > i; ++i) {
      result = StoreReal(ExtF80Mul(LoadReal(result), LoadReal(left)));
    }
    if (n < 0) result = StoreReal(ExtF80Div(one, LoadReal(result)));
  } catch (const EOverflow&) {
    return detail::OpStatus::kOverflow;
  }
  return detail::OpStatus::kOk;
}

// Remainder of operands below 2^40, or nullopt for EDivByZero.
std::optional<Real> ExtendedRemainder(Real left, Real right) {
  const std::int64_t m = WholeToInt64(ExtF80RoundToInt(LoadReal(left)));
  const std::int64_t d = WholeToInt64(ExtF80RoundToInt(LoadReal(right)));
  if (d == 0) return std::nullopt;
  return StoreReal(I64ToExtF80(m % d));
}

TEST_F(RealArithmeticCrossCheckTest, PowerWithWholeExponentsAndRemainder) {
  Operands source(seed_);
  for (std::uint64_t i = 0; i < ops_ / 20; ++i) {
    const Real left = source.Below(8) == 0
                          ? source.Any()
                          : R(source.Coin(), source.Between(100, 160), source.Sig());
    // Whole exponents to 64, and halves and near-halves that round to even.
    const double n =
        static_cast<double>(source.Between(-64, 64)) +
        (source.Coin() ? 0.0 : 0.5 * source.Between(-1, 1) + 0x1p-30 * source.Between(-1, 1));
    const Real right = RealFromDouble(n);
    Real direct, extended;
    const detail::OpStatus direct_status = detail::Power(left, right, direct);
    const detail::OpStatus extended_status = ExtendedPower(left, right, extended);
    ASSERT_EQ(direct_status, extended_status)
        << "seed " << seed_ << ": " << RealBytesHex(left) << " ^ " << n;
    if (direct_status == detail::OpStatus::kOk) {
      ASSERT_EQ(direct, extended) << "seed " << seed_ << ": " << RealBytesHex(left) << " ^ " << n;
    }

    const Real divisor = RealFromDouble(n * static_cast<double>(source.Between(1, 1000)));
    const Real dividend = R(source.Coin(), source.Between(100, 168), source.Sig());
    std::optional<Real> remainder;
    try {
      remainder = detail::Remainder(dividend, divisor);
    } catch (const EDivByZero&) {
    }
    ASSERT_EQ(Show(remainder), Show(ExtendedRemainder(dividend, divisor)))
        << "seed " << seed_ << ": " << RealBytesHex(dividend) << " % " << RealBytesHex(divisor);
  }
}

// RealFromDouble reads the double's bits directly; here against StoreReal of
// the double's exact extended value, on every exponent a double has.
TEST_F(RealArithmeticCrossCheckTest, RealFromDoubleStoresTheExactValue) {
  std::mt19937_64 rng(seed_);
  for (std::uint64_t i = 0; i < ops_ / 4; ++i) {
    std::uint64_t bits = rng();
    if ((i & 1) != 0) {
      // Mostly the Real range and its edges: biased 1023 - 129 = 894 is zero.
      const std::uint64_t biased = 890 + rng() % 266;
      bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | biased << 52;
    }
    const double d = std::bit_cast<double>(bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::optional<Real> expected;
    if (biased == 0) {
      expected = Real{};  // zeros and denormals, far below 2^-128
    } else if (biased != 0x7FF) {
      const ExtF80 x =
          PackExtF80(bits >> 63 != 0, biased - 1023 + kExtF80Bias,
                     std::uint64_t{1} << 63 | (bits << 11 & ~(std::uint64_t{1} << 63)));
      expected = Catching([&] { return StoreReal(x); });
    }
    const std::optional<Real> got = Catching([&] { return RealFromDouble(d); });
    ASSERT_EQ(Show(got), Show(expected)) << "seed " << seed_ << ": " << d;
  }
}

// ToDouble moves the fields; here against the value computed from them.
TEST_F(RealArithmeticCrossCheckTest, ToDoubleIsTheExactValue) {
  std::mt19937_64 rng(seed_);
  for (std::uint64_t i = 0; i < ops_ / 4; ++i) {
    const Real r = Real::FromWord(rng());
    const double magnitude = r.IsZero() ? 0.0
                                        : std::ldexp(static_cast<double>(kLead | r.Fraction()),
                                                     r.BiasedExponent() - detail::kRealUnitBias);
    const double expected = r.Sign() ? -magnitude : magnitude;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(r.ToDouble()), std::bit_cast<std::uint64_t>(expected))
        << "seed " << seed_ << ": " << RealBytesHex(r);
  }
}

}  // namespace
}  // namespace tallix
