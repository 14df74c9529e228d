#ifndef TALLIX_COMPONENT_RULES_ARITHMETIC_H_
#define TALLIX_COMPONENT_RULES_ARITHMETIC_H_

#include <cstdint>
#include <optional>

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"
#include "component/numbers/real_arithmetic.h"
#include "component/rules/errors.h"
#include "component/rules/operator_table.h"
#include "tallix/real.h"

// The computing steps of the operators, on Real values in extended precision.
// Each product or quotient is stored back into a Real as the operator's rules
// require; the caller turns the status into an error report.
namespace tallix::detail {

enum class OpStatus { kOk, kDivideByZero, kOverflow };

// left ^ right, the exponent rounded to a whole number (ties to even). Up to
// 32767 a stored product per step; beyond, binary exponentiation in extended
// precision and one store. 0 to a negative power is kDivideByZero; a store
// beyond the Real range is kOverflow.
OpStatus Power(Real left, Real right, Real& result);

// The exponents n for which Power computes left ^ right as left * left *
// ... (|n| - 1 stored products), then 1 / that for a negative n: n is right
// rounded to a whole number, and 0 < |n| <= kPowerLoopLimit.
inline constexpr int kPowerLoopLimit = 32767;
std::optional<int> PowerLoopExponent(Real right);

// |left| * (k-1) * (k-2) * ... for k = |left| rounded, each product stored,
// negated for a negative left; 0! is 1. A store beyond range is kOverflow.
OpStatus Factorial(Real left, Real& result);

// The remainder of the truncating division of left and right rounded to whole
// numbers (of any size), with the dividend's sign. Throws EDivByZero when the
// divisor rounds to 0.
Real Remainder(Real left, Real right);

// The Real 1, the result of a true comparison.
constexpr Real RealOne() { return Real::FromBytes({0x81, 0, 0, 0, 0, 0}); }

// What the operator of code `op` (CodeOf) computes from its operands (the
// table's `computes` column, by the codes taken from it), on the Reals held
// as doubles (numbers/real_arithmetic.h): the status, and on kOk the stored
// result. EOverflow (a store beyond the Real range) and EDivByZero (a
// remainder by zero) leave it. Anything that is no operator gives `left`.
// Inlined where it is called, so that the result goes on in a register.
[[gnu::always_inline]] inline OpStatus ComputeValues(double left, unsigned op, double right,
                                                     double& result) {
  // Two doubles that are Reals compare as the extended comparison compares
  // the Reals, every zero equal to every zero.
  switch (op) {
    case OperatorCodeFor(Computes::kAdd):
      result = RealDoubleAdd(left, right);
      break;
    case OperatorCodeFor(Computes::kSubtract):
      result = RealDoubleSub(left, right);
      break;
    case OperatorCodeFor(Computes::kMultiply):
      result = RealDoubleMul(left, right);
      break;
    case OperatorCodeFor(Computes::kEqual):
      result = left == right ? 1 : 0;
      break;
    case OperatorCodeFor(Computes::kLess):
      result = left < right ? 1 : 0;
      break;
    case OperatorCodeFor(Computes::kGreater):
      result = right < left ? 1 : 0;
      break;
    case OperatorCodeFor(Computes::kDivide):
      if (right == 0) return OpStatus::kDivideByZero;
      result = RealDoubleDiv(left, right);
      break;
    case OperatorCodeFor(Computes::kPower): {
      Real power;
      const OpStatus status = Power(FromRealDouble(left), FromRealDouble(right), power);
      result = ToRealDouble(power);
      return status;
    }
    case OperatorCodeFor(Computes::kFactorial): {
      Real product;
      const OpStatus status = Factorial(FromRealDouble(left), product);
      result = ToRealDouble(product);
      return status;
    }
    case OperatorCodeFor(Computes::kRemainder):
      result = ToRealDouble(Remainder(FromRealDouble(left), FromRealDouble(right)));
      break;
    default:
      result = left;  // nothing to compute
      break;
  }
  return OpStatus::kOk;
}

// ComputeValues on Reals.
[[gnu::always_inline]] inline OpStatus Compute(Real left, unsigned op, Real right, Real& result) {
  double value = 0;
  const OpStatus status = ComputeValues(ToRealDouble(left), op, ToRealDouble(right), value);
  if (status == OpStatus::kOk) result = FromRealDouble(value);
  return status;
}

// The error that a failed operation reports.
constexpr ErrorKind OperationError(OpStatus status) {
  return status == OpStatus::kDivideByZero ? ErrorKind::kDivideByZero : ErrorKind::kOverflow;
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_ARITHMETIC_H_
