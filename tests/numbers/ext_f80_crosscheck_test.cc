// The software extended arithmetic against the x87 unit, bit for bit, on
// seeded random operations. The operands are drawn to hit what goes wrong in
// software: ties and near-ties at the rounding bit, denormal results, the
// edges of underflow and overflow, cancellation and the special values.
//
// TALLIX_CROSSCHECK_OPS sets the number of operations (default 10^6);
// TALLIX_CROSSCHECK_SEED repeats a run (the seed is printed on failure).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "component/numbers/ext_f80.h"
#include "component/numbers/ext_f80_soft.h"
#include "ext_f80_test_util.h"

#if TALLIX_HAVE_X87_LONG_DOUBLE
#include "component/numbers/ext_f80_x87.h"
#endif

namespace tallix {
namespace {

#if TALLIX_HAVE_X87_LONG_DOUBLE

constexpr std::uint64_t kLead = 0x8000000000000000;
constexpr std::uint64_t kAllOnes = 0xFFFFFFFFFFFFFFFF;

std::uint64_t EnvOr(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 0);
}

// High half of a * b + c, for building operands with a chosen remainder.
std::uint64_t MulAddHigh(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t* low) {
  const std::uint64_t a_lo = a & 0xFFFFFFFF, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFF, b_hi = b >> 32;
  const std::uint64_t ll = a_lo * b_lo, hl = a_hi * b_lo, lh = a_lo * b_hi, hh = a_hi * b_hi;
  const std::uint64_t mid = (ll >> 32) + (hl & 0xFFFFFFFF) + lh;
  std::uint64_t hi = hh + (hl >> 32) + (mid >> 32);
  std::uint64_t lo = (mid << 32) | (ll & 0xFFFFFFFF);
  lo += c;
  hi += lo < c;
  *low = lo;
  return hi;
}

// v >> n, and 0 for a shift by the whole width (which C++ leaves undefined).
constexpr std::uint64_t ShiftRight(std::uint64_t v, int n) { return n >= 64 ? 0 : v >> n; }

// Inverse of an odd number modulo 2^64, by Newton's iteration.
std::uint64_t InverseMod64(std::uint64_t odd) {
  std::uint64_t x = odd;  // right to 3 bits
  for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
  return x;
}

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t Bits() { return rng_(); }
  std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
  bool Coin() { return (rng_() & 1) != 0; }
  std::int32_t Between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(Below(static_cast<std::uint64_t>(hi - lo + 1)));
  }

  // A significand with its leading bit, in shapes that make exact or nearly
  // exact results likely: random, sparse, runs of ones, extremes.
  std::uint64_t Sig() {
    switch (Below(8)) {
      case 0:
      case 1:
      case 2:
        return kLead | Bits();
      case 3: {
        std::uint64_t sig = kLead;
        for (std::uint64_t n = Below(4); n > 0; --n) sig |= std::uint64_t{1} << Below(64);
        return sig;
      }
      case 4: {
        const std::uint64_t ones = kAllOnes >> Below(64);
        return kLead | (ones << Below(64));
      }
      case 5:
        return kAllOnes - Below(4);
      case 6:
        return kLead + Below(4);
      default:
        return kLead | (Bits() & ~((std::uint64_t{1} << Below(64)) - 1));
    }
  }

  std::int32_t Exp() {
    switch (Below(4)) {
      case 0:
        return Between(1, 0x7FFE);
      case 1:
        return Between(1, 80);
      case 2:
        return Between(0x7FFE - 80, 0x7FFE);
      default:
        return Between(0x3FFF - 80, 0x3FFF + 80);
    }
  }

  ExtF80 Finite() {
    const bool sign = Coin();
    if (Below(10) == 0) {
      std::uint64_t sig = ShiftRight(Sig(), Between(1, 64));
      return PackExtF80(sign, 0, sig);  // a denormal, sometimes zero
    }
    return PackExtF80(sign, Exp(), Sig());
  }

  ExtF80 Special() {
    const bool sign = Coin();
    switch (Below(6)) {
      case 0:
        return PackExtF80(sign, 0, 0);
      case 1:
        return PackExtF80(sign, kExtF80MaxExp, kLead);
      case 2:
        return PackExtF80(sign, kExtF80MaxExp, kLead | 0x4000000000000000 | Small());
      case 3:
        return PackExtF80(sign, kExtF80MaxExp, kLead | (1 + Small()));  // signalling
      case 4:
        return PackExtF80(true, kExtF80MaxExp, 0xC000000000000000);
      default:
        return PackExtF80(sign, Between(0, 1), kLead);
    }
  }

  // Most operands are finite; a few are zeros, infinities and NaNs.
  ExtF80 Any() { return Below(16) == 0 ? Special() : Finite(); }

  // Small payloads so that two NaNs often tie on their significands.
  std::uint64_t Small() { return Below(4); }

  // A finite b near a in scale, so that the sum rounds, cancels or ties.
  ExtF80 Near(ExtF80 a) {
    const std::int32_t exp_a = ExtF80Exp(a);
    const bool sign = Coin();
    switch (Below(4)) {
      case 0: {
        // The bits shifted out of b are exactly one half (plus a nudge).
        const std::int32_t shift = Between(1, 66);
        std::uint64_t sig = Sig();
        if (shift <= 64) {
          const std::uint64_t half = std::uint64_t{1} << (shift - 1);
          sig = (sig & ~(half | (half - 1))) | half;
          if (shift == 64) sig = kLead;
          sig += static_cast<std::uint64_t>(Between(-1, 1)) & (shift > 1 ? kAllOnes : 0);
          sig |= kLead;
        }
        return PackExtF80(sign, Clamp(exp_a - shift), sig);
      }
      case 1: {
        // The same magnitude give or take a few low bits: cancellation.
        const std::uint64_t sig = (a.signif ^ ShiftRight(Bits(), Between(1, 64))) | kLead;
        return PackExtF80(sign, Clamp(exp_a + Between(-1, 1)), sig);
      }
      default:
        return PackExtF80(sign, Clamp(exp_a + Between(-70, 70)), Sig());
    }
  }

  // Operands whose exact product (or quotient) is an odd integer cut just at,
  // or next to, the last place of a denormal result: exact denormal ties.
  void DenormalTie(ExtF80* a, ExtF80* b, bool for_division) {
    const int bits_a = Between(1, 40);
    const int bits_b = Between(1, 64 - bits_a);
    const std::uint64_t odd_a =
        (std::uint64_t{1} << (bits_a - 1)) | ShiftRight(Bits(), 65 - bits_a) | 1;
    const std::uint64_t odd_b =
        (std::uint64_t{1} << (bits_b - 1)) | ShiftRight(Bits(), 65 - bits_b) | 1;
    const std::uint64_t product = odd_a * odd_b;
    const int bits_p = 64 - std::countl_zero(product);
    // Exponent the result needs so that bits_p - 1 bits survive (plus a nudge).
    const std::int32_t exp_z = bits_p - 64 + Between(-1, 1);
    if (!for_division) {
      const std::uint64_t sig_a = odd_a << (64 - bits_a), sig_b = odd_b << (64 - bits_b);
      const std::int32_t exp_a = Between(1, 0x3FFF);
      const bool full = bits_p == bits_a + bits_b;
      const std::int32_t exp_b = exp_z + 0x3FFE - exp_a + (full ? 0 : 1);
      *a = PackExtF80(Coin(), exp_a, sig_a);
      *b = PackExtF80(Coin(), Clamp(exp_b), sig_b);
    } else {
      // product / odd_b == odd_a exactly.
      const std::uint64_t sig_a = product << (64 - bits_p), sig_b = odd_b << (64 - bits_b);
      const std::uint64_t bits_q = static_cast<std::uint64_t>(bits_a);
      const std::int32_t exp_b = Between(0x3FFF, 0x7FFE);
      // |a| / |b| = odd_a * 2^(exp_a - exp_b + ...); place odd_a's last bit
      // just below the denormal cut.
      const std::int32_t exp_q = static_cast<std::int32_t>(bits_q) - 64 + Between(-1, 1);
      const bool a_smaller = sig_a < sig_b;
      const std::int32_t exp_a = exp_q + exp_b - 0x3FFF + (a_smaller ? 1 : 0);
      *a = PackExtF80(Coin(), Clamp(exp_a), sig_a);
      *b = PackExtF80(Coin(), exp_b, sig_b);
    }
  }

  // Significands whose product has its low 64 bits at, or a step from, one
  // half of the last place (for either normalization of the product).
  void ProductTie(std::uint64_t* sig_a, std::uint64_t* sig_b) {
    *sig_a = Sig() | 1;
    const std::uint64_t nudge = static_cast<std::uint64_t>(Between(-2, 2));
    std::uint64_t target;
    switch (Below(3)) {
      case 0:
        target = kLead + nudge;
        break;
      case 1:
        target = 0x4000000000000000 + nudge;
        break;
      default:
        target = 0xC000000000000000 + nudge;
        break;
    }
    *sig_b = (target * InverseMod64(*sig_a)) | kLead;
  }

  // Significands whose quotient has a remainder at, or a step from, half of
  // the divisor (or next to zero, or next to the whole divisor).
  void QuotientTie(std::uint64_t* sig_a, std::uint64_t* sig_b) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const std::uint64_t d = Sig() | 1;
      std::uint64_t target;
      switch (Below(3)) {
        case 0:
          target = (d >> 1) + static_cast<std::uint64_t>(Between(-1, 2));
          break;
        case 1:
          target = Below(3);
          break;
        default:
          target = d - 1 - Below(2);
          break;
      }
      // Find n with n * 2^64 == target (mod d): target + m * d is a multiple
      // of 2^64 for m = -target / d (mod 2^64), and n is its high half.
      const std::uint64_t m = (0 - target) * InverseMod64(d);
      std::uint64_t low;
      const std::uint64_t n = MulAddHigh(m, d, target, &low);
      if (n >= kLead && n < d) {
        *sig_a = n;
        *sig_b = d;
        return;
      }
    }
    *sig_a = Sig();
    *sig_b = Sig();
  }

  static std::int32_t Clamp(std::int32_t exp) { return exp < 1 ? 1 : exp > 0x7FFE ? 0x7FFE : exp; }

  // An exponent pair whose product (sum = true) or quotient lands in a
  // chosen region: anywhere, near the denormals, or near overflow.
  void ResultExps(std::int32_t* exp_a, std::int32_t* exp_b, bool product) {
    std::int32_t target;
    switch (Below(4)) {
      case 0:
        target = Between(-70, 4);
        break;
      case 1:
        target = Between(0x7FFE - 2, 0x7FFE + 2);
        break;
      case 2:
        target = Between(-20000, 50000);
        break;
      default:
        target = Between(1, 0x7FFE);
        break;
    }
    *exp_a = Between(1, 0x7FFE);
    *exp_b = product ? target + 0x3FFE - *exp_a : *exp_a - target + 0x3FFF;
    if (*exp_b < 1 || *exp_b > 0x7FFE) *exp_b = Between(1, 0x7FFE);
  }

 private:
  std::mt19937_64 rng_;
};

class CrossCheckTest : public testing::Test {
 protected:
  static std::uint64_t Seed() {
    static const std::uint64_t seed = EnvOr("TALLIX_CROSSCHECK_SEED", std::random_device{}());
    return seed;
  }
  // The share of the run's operations one test does.
  static std::uint64_t Ops(std::uint64_t parts_of_ten) {
    return EnvOr("TALLIX_CROSSCHECK_OPS", 1'000'000) * parts_of_ten / 10;
  }

  // Seeds per test so that each test repeats on its own.
  std::uint64_t TestSeed() const {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::uint64_t h = Seed();
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return h;
  }

  void Check(const char* op, ExtF80 a, ExtF80 b, ExtF80 soft, ExtF80 x87) {
    ++checked_;
    if (ExtF80Identical(soft, x87)) return;
    if (++failures_ <= 10) {
      ADD_FAILURE() << "seed " << Seed() << ": " << op << "(" << Hex(a) << ", " << Hex(b)
                    << ") soft " << Hex(soft) << " x87 " << Hex(x87);
    }
  }
  void CheckBool(const char* op, ExtF80 a, ExtF80 b, bool soft, bool x87) {
    ++checked_;
    if (soft == x87) return;
    if (++failures_ <= 10) {
      ADD_FAILURE() << "seed " << Seed() << ": " << op << "(" << Hex(a) << ", " << Hex(b)
                    << ") soft " << soft << " x87 " << x87;
    }
  }

  void CheckAddSub(ExtF80 a, ExtF80 b) {
    Check("Add", a, b, detail::SoftExtF80Add(a, b), detail::X87ExtF80Add(a, b));
    Check("Sub", a, b, detail::SoftExtF80Sub(a, b), detail::X87ExtF80Sub(a, b));
  }
  void CheckMul(ExtF80 a, ExtF80 b) {
    Check("Mul", a, b, detail::SoftExtF80Mul(a, b), detail::X87ExtF80Mul(a, b));
  }
  void CheckDiv(ExtF80 a, ExtF80 b) {
    Check("Div", a, b, detail::SoftExtF80Div(a, b), detail::X87ExtF80Div(a, b));
  }

  void TearDown() override {
    RecordProperty("seed", std::to_string(Seed()));
    RecordProperty("checked", std::to_string(checked_));
    if (failures_ != 0) ADD_FAILURE() << failures_ << " of " << checked_ << " differ";
  }

  std::uint64_t checked_ = 0;
  std::uint64_t failures_ = 0;
};

TEST_F(CrossCheckTest, AddAndSubtract) {
  OperandSource src(TestSeed());
  const std::uint64_t ops = Ops(3);
  while (checked_ < ops) {
    const ExtF80 a = src.Any();
    switch (src.Below(4)) {
      case 0:
        CheckAddSub(a, src.Any());
        break;
      case 1:
        CheckAddSub(src.Near(a), a);
        break;
      default:
        CheckAddSub(a, src.Near(a));
        break;
    }
  }
}

TEST_F(CrossCheckTest, Multiply) {
  OperandSource src(TestSeed());
  const std::uint64_t ops = Ops(2);
  while (checked_ < ops) {
    switch (src.Below(5)) {
      case 0:
        CheckMul(src.Any(), src.Any());
        break;
      case 1: {
        ExtF80 a, b;
        src.DenormalTie(&a, &b, false);
        CheckMul(a, b);
        break;
      }
      default: {
        std::uint64_t sig_a, sig_b;
        if (src.Coin()) {
          src.ProductTie(&sig_a, &sig_b);
        } else {
          sig_a = src.Sig();
          sig_b = src.Sig();
        }
        std::int32_t exp_a, exp_b;
        src.ResultExps(&exp_a, &exp_b, true);
        CheckMul(PackExtF80(src.Coin(), exp_a, sig_a), PackExtF80(src.Coin(), exp_b, sig_b));
        break;
      }
    }
  }
}

TEST_F(CrossCheckTest, Divide) {
  OperandSource src(TestSeed());
  const std::uint64_t ops = Ops(2);
  while (checked_ < ops) {
    switch (src.Below(5)) {
      case 0:
        CheckDiv(src.Any(), src.Any());
        break;
      case 1: {
        ExtF80 a, b;
        src.DenormalTie(&a, &b, true);
        CheckDiv(a, b);
        break;
      }
      default: {
        std::uint64_t sig_a, sig_b;
        if (src.Coin()) {
          src.QuotientTie(&sig_a, &sig_b);
        } else {
          sig_a = src.Sig();
          sig_b = src.Sig();
        }
        std::int32_t exp_a, exp_b;
        src.ResultExps(&exp_a, &exp_b, false);
        ExtF80 a = PackExtF80(src.Coin(), exp_a, sig_a);
        ExtF80 b = PackExtF80(src.Coin(), exp_b, sig_b);
        // Now and then a denormal operand, with the same digits.
        if (src.Below(8) == 0) a = PackExtF80(ExtF80Sign(a), 0, sig_a >> src.Between(1, 63));
        if (src.Below(8) == 0) b = PackExtF80(ExtF80Sign(b), 0, sig_b >> src.Between(1, 63));
        CheckDiv(a, b);
        break;
      }
    }
  }
}

TEST_F(CrossCheckTest, Compare) {
  OperandSource src(TestSeed());
  const std::uint64_t ops = Ops(1);
  while (checked_ < ops) {
    ExtF80 a = src.Any();
    ExtF80 b;
    switch (src.Below(4)) {
      case 0:
        b = src.Any();
        break;
      case 1:
        b = a;
        break;
      case 2:
        b = ExtF80Neg(a);
        break;
      default:
        b = PackExtF80(ExtF80Sign(a), ExtF80Exp(a), a.signif + src.Between(-1, 1));
        break;
    }
    if (src.Coin()) std::swap(a, b);
    CheckBool("Eq", a, b, detail::SoftExtF80Eq(a, b), detail::X87ExtF80Eq(a, b));
    CheckBool("Lt", a, b, detail::SoftExtF80Lt(a, b), detail::X87ExtF80Lt(a, b));
    CheckBool("Le", a, b, detail::SoftExtF80Le(a, b), detail::X87ExtF80Le(a, b));
  }
}

TEST_F(CrossCheckTest, RoundToIntAndConversions) {
  OperandSource src(TestSeed());
  const std::uint64_t ops = Ops(2);
  while (checked_ < ops) {
    ExtF80 a;
    switch (src.Below(3)) {
      case 0:
        a = src.Any();
        break;
      case 1: {
        // Values around the integers and halves, up to 2^64.
        const std::int32_t exp = src.Between(0x3FFF - 3, 0x3FFF + 64);
        std::uint64_t sig = src.Sig();
        if (src.Coin() && exp >= 0x3FFF) {
          const int fraction_bits = 0x3FFF + 63 - exp;
          if (fraction_bits > 0) {
            const std::uint64_t half = std::uint64_t{1} << (fraction_bits - 1);
            sig = (sig & ~(half | (half - 1))) | half;
          }
        }
        a = PackExtF80(src.Coin(), exp, sig | kLead);
        break;
      }
      default:
        a = PackExtF80(src.Coin(), src.Between(0, 0x3FFE), src.Sig());
        break;
    }
    Check("RoundToInt", a, ExtF80{}, detail::SoftExtF80RoundToInt(a),
          detail::X87ExtF80RoundToInt(a));

    const std::uint64_t bits = src.Bits() >> src.Below(64);
    const std::int64_t signed_bits = static_cast<std::int64_t>(src.Coin() ? bits : 0 - bits);
    const ExtF80 as_operand = PackExtF80(false, 0, bits);
    Check("Ui64ToExtF80", as_operand, ExtF80{}, detail::SoftUi64ToExtF80(bits),
          detail::X87Ui64ToExtF80(bits));
    Check("I64ToExtF80", as_operand, ExtF80{}, detail::SoftI64ToExtF80(signed_bits),
          detail::X87I64ToExtF80(signed_bits));
  }
}

// The encodings the x87 refuses are not needed, but they must give its
// answer rather than garbage: the indefinite.
TEST_F(CrossCheckTest, NonCanonicalEncodings) {
  OperandSource src(TestSeed());
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t sig = ShiftRight(src.Bits(), src.Between(1, 64));
    ExtF80 odd;
    switch (src.Below(3)) {
      case 0:
        odd = PackExtF80(src.Coin(), src.Between(1, 0x7FFE), sig);
        break;  // unnormal
      case 1:
        odd = PackExtF80(src.Coin(), kExtF80MaxExp, sig);
        break;  // pseudo-NaN
      default:
        odd = PackExtF80(src.Coin(), 0, sig | kLead);
        break;  // pseudo-denormal
    }
    const ExtF80 other = src.Any();
    CheckAddSub(odd, other);
    CheckMul(other, odd);
    CheckDiv(odd, other);
    CheckDiv(other, odd);
    Check("RoundToInt", odd, ExtF80{}, detail::SoftExtF80RoundToInt(odd),
          detail::X87ExtF80RoundToInt(odd));
  }
}

#else

TEST(CrossCheckTest, NeedsX87LongDouble) {
  GTEST_SKIP() << "long double is not the x87 format here; nothing to compare with";
}

#endif

}  // namespace
}  // namespace tallix
