// Two checks on every input.
//
// Number text: reads the bytes as a number and writes every Real it can form
// back: reading never throws but for EOverflow, and what is written at 15 or
// 20 digits reads back to the same Real.
//
// Extended arithmetic: builds two operands from the bytes and applies one
// operation of the software arithmetic; where long double is the x87 format
// the hardware must give the same bits. Layout (missing bytes are zero):
//   [0] operation   [1] shape of b   [2] exponent offset   [3..12] a   [13..22] b
// The shapes put b where software goes wrong: exponents close to a's (carry,
// alignment, cancellation), a significand one step away from a's (ties,
// exact cancellation), or the raw bytes (special and unsupported encodings).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "component/numbers/ext_f80_soft.h"
#include "component/numbers/load_store.h"
#include "tallix/tallix.h"

#if TALLIX_HAVE_X87_LONG_DOUBLE
#include "component/numbers/ext_f80_x87.h"
#endif

namespace {

using tallix::ExtF80;

void CheckNumberText(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tallix::Real value;
  int code = 0;
  try {
    tallix::ParseOperand(text, value, code);
  } catch (const tallix::EOverflow&) {
  }
  if (size < 6) return;
  std::array<std::uint8_t, 6> bytes{};
  for (std::size_t i = 0; i < 6; ++i) bytes[i] = data[i];
  const tallix::Real r = tallix::Real::FromBytes(bytes);
  for (const int precision : {15, 20}) {
    tallix::Real back;
    int back_code = 0;
    tallix::ParseOperand(tallix::FormatNumber(r, precision, '.'), back, back_code);
    if (back_code != 0) std::abort();
    if (!(r.IsZero() ? back.IsZero() : back == r)) std::abort();
  }
}

ExtF80 ExtF80At(const std::uint8_t* p) {
  ExtF80 x;
  for (int i = 7; i >= 0; --i) x.signif = (x.signif << 8) | p[i];
  x.sign_exp = static_cast<std::uint16_t>(p[8] | (p[9] << 8));
  return x;
}

ExtF80 ShapedSecond(ExtF80 a, ExtF80 raw, std::uint8_t shape, std::int8_t offset) {
  const int exp = tallix::ExtF80Exp(a) + offset;
  switch (shape & 3) {
    case 0:
      return raw;
    case 1:  // an exponent near a's, b's own significand and sign
      return tallix::PackExtF80(tallix::ExtF80Sign(raw), exp, raw.signif);
    case 2: {  // a's significand moved by a few units in the last place
      const std::uint64_t signif = a.signif + static_cast<std::uint64_t>(std::int64_t{offset});
      return tallix::PackExtF80(tallix::ExtF80Sign(raw), tallix::ExtF80Exp(a), signif);
    }
    default:  // a's significand shifted: exact products and quotients, ties
      return tallix::PackExtF80(
          tallix::ExtF80Sign(raw), exp,
          (a.signif >> (raw.signif & 63)) | (raw.signif & 0x8000000000000000));
  }
}

#if TALLIX_HAVE_X87_LONG_DOUBLE
[[noreturn]] void Mismatch(const char* op, ExtF80 a, ExtF80 b, ExtF80 soft, ExtF80 x87) {
  std::fprintf(stderr, "%s(%04x:%016llx, %04x:%016llx): soft %04x:%016llx, x87 %04x:%016llx\n", op,
               a.sign_exp, static_cast<unsigned long long>(a.signif), b.sign_exp,
               static_cast<unsigned long long>(b.signif), soft.sign_exp,
               static_cast<unsigned long long>(soft.signif), x87.sign_exp,
               static_cast<unsigned long long>(x87.signif));
  std::abort();
}
#endif

void Compare(const char* op, ExtF80 a, ExtF80 b, ExtF80 soft, [[maybe_unused]] ExtF80 x87) {
#if TALLIX_HAVE_X87_LONG_DOUBLE
  if (!tallix::ExtF80Identical(soft, x87)) Mismatch(op, a, b, soft, x87);
#else
  (void)op, (void)a, (void)b, (void)soft;
#endif
}

void CompareBool(const char* op, ExtF80 a, ExtF80 b, bool soft, bool x87) {
  Compare(op, a, b, ExtF80{soft, 0}, ExtF80{x87, 0});
}

#if TALLIX_HAVE_X87_LONG_DOUBLE
namespace hw = tallix::detail;
#define TALLIX_X87(call) hw::X87##call
#else
#define TALLIX_X87(call) \
  ExtF80 {}
#endif

void CheckArithmetic(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 23> in{};
  for (std::size_t i = 0; i < in.size() && i < size; ++i) in[i] = data[i];
  const ExtF80 a = ExtF80At(&in[3]);
  const ExtF80 b = ShapedSecond(a, ExtF80At(&in[13]), in[1], static_cast<std::int8_t>(in[2]));
  std::int64_t i64 = 0;
  for (int i = 7; i >= 0; --i)
    i64 = static_cast<std::int64_t>(static_cast<std::uint64_t>(i64) << 8 | in[3 + i]);
  namespace sw = tallix::detail;
  switch (in[0] % 11) {
    case 0:
      return Compare("add", a, b, sw::SoftExtF80Add(a, b), TALLIX_X87(ExtF80Add(a, b)));
    case 1:
      return Compare("sub", a, b, sw::SoftExtF80Sub(a, b), TALLIX_X87(ExtF80Sub(a, b)));
    case 2:
      return Compare("mul", a, b, sw::SoftExtF80Mul(a, b), TALLIX_X87(ExtF80Mul(a, b)));
    case 3:
      return Compare("div", a, b, sw::SoftExtF80Div(a, b), TALLIX_X87(ExtF80Div(a, b)));
    case 4:
      return Compare("round", a, b, sw::SoftExtF80RoundToInt(a), TALLIX_X87(ExtF80RoundToInt(a)));
    case 5:
      return Compare("i64", a, b, sw::SoftI64ToExtF80(i64), TALLIX_X87(I64ToExtF80(i64)));
    case 6: {
      const auto u64 = static_cast<std::uint64_t>(i64);
      return Compare("ui64", a, b, sw::SoftUi64ToExtF80(u64), TALLIX_X87(Ui64ToExtF80(u64)));
    }
#if TALLIX_HAVE_X87_LONG_DOUBLE
    case 7:
      return CompareBool("eq", a, b, sw::SoftExtF80Eq(a, b), hw::X87ExtF80Eq(a, b));
    case 8:
      return CompareBool("lt", a, b, sw::SoftExtF80Lt(a, b), hw::X87ExtF80Lt(a, b));
    case 9:
      return CompareBool("le", a, b, sw::SoftExtF80Le(a, b), hw::X87ExtF80Le(a, b));
#else
    case 7:
    case 8:
    case 9:
      (void)sw::SoftExtF80Eq(a, b), (void)sw::SoftExtF80Lt(a, b), (void)sw::SoftExtF80Le(a, b);
      return;
#endif
    default:
      // Into a Real and back: the value is kept or rounded, never anything
      // else leaves but EOverflow.
      try {
        (void)tallix::LoadReal(tallix::StoreReal(a));
      } catch (const tallix::EOverflow&) {
      }
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckNumberText(data, size);
  CheckArithmetic(data, size);
  return 0;
}
