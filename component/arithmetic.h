#ifndef TALLIX_COMPONENT_ARITHMETIC_H_
#define TALLIX_COMPONENT_ARITHMETIC_H_

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"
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

// |left| * (k-1) * (k-2) * ... for k = |left| rounded, each product stored,
// negated for a negative left; 0! is 1. A store beyond range is kOverflow.
OpStatus Factorial(Real left, Real& result);

// The remainder of the truncating division of left and right rounded to whole
// numbers (of any size), with the dividend's sign. Throws EDivByZero when the
// divisor rounds to 0.
Real Remainder(Real left, Real right);

// Binary arithmetic and comparisons, stored; EOverflow leaves them. Inline:
// each is one extended operation between a load and a store.
inline Real Add(Real a, Real b) { return StoreReal(ExtF80Add(LoadReal(a), LoadReal(b))); }
inline Real Subtract(Real a, Real b) { return StoreReal(ExtF80Sub(LoadReal(a), LoadReal(b))); }
inline Real Multiply(Real a, Real b) { return StoreReal(ExtF80Mul(LoadReal(a), LoadReal(b))); }
inline Real Divide(Real a, Real b) { return StoreReal(ExtF80Div(LoadReal(a), LoadReal(b))); }
inline bool Equal(Real a, Real b) { return ExtF80Eq(LoadReal(a), LoadReal(b)); }
inline bool Less(Real a, Real b) { return ExtF80Lt(LoadReal(a), LoadReal(b)); }

Real RealOne();

// What the operator of code `op` (CodeOf) computes from its operands (the
// table's `computes` column, by the codes taken from it): the status, and on kOk the stored result.
// EOverflow (a store beyond the Real range) and EDivByZero (a remainder by zero) leave it. Anything
// that is no operator gives `left`. Inlined where it is called, so that the result goes on without
// a trip through memory.
[[gnu::always_inline]] inline OpStatus Compute(Real left, unsigned op, Real right, Real& result) {
  switch (op) {
    case CodeOf(Computes::kAdd):
      result = Add(left, right);
      break;
    case CodeOf(Computes::kSubtract):
      result = Subtract(left, right);
      break;
    case CodeOf(Computes::kMultiply):
      result = Multiply(left, right);
      break;
    case CodeOf(Computes::kEqual):
      result = Equal(left, right) ? RealOne() : Real{};
      break;
    case CodeOf(Computes::kLess):
      result = Less(left, right) ? RealOne() : Real{};
      break;
    case CodeOf(Computes::kGreater):
      result = Less(right, left) ? RealOne() : Real{};
      break;
    case CodeOf(Computes::kDivide):
      if (right.IsZero()) return OpStatus::kDivideByZero;
      result = Divide(left, right);
      break;
    case CodeOf(Computes::kPower): {
      Real power;  // so that `result` need not live in memory on every path
      const OpStatus status = Power(left, right, power);
      result = power;
      return status;
    }
    case CodeOf(Computes::kFactorial): {
      Real product;
      const OpStatus status = Factorial(left, product);
      result = product;
      return status;
    }
    case CodeOf(Computes::kRemainder):
      result = Remainder(left, right);
      break;
    default:
      result = left;  // nothing to compute
      break;
  }
  return OpStatus::kOk;
}

// The error that a failed operation reports.
constexpr ErrorKind OperationError(OpStatus status) {
  return status == OpStatus::kDivideByZero ? ErrorKind::kDivideByZero : ErrorKind::kOverflow;
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_ARITHMETIC_H_
