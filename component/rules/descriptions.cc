/*
 * Copies the operator and error tables of the rules into the public description types at compile
 * time and hands them out as spans. The arrays have static storage, so a span stays valid after
 * the call.
 */
#include "tallix/descriptions.h"

#include <array>

#include "component/rules/errors.h"
#include "component/rules/operator_table.h"

namespace tallix {
namespace {

constexpr std::array<OperatorDescription, detail::kOperators.size()> kOperatorDescriptions = [] {
  std::array<OperatorDescription, detail::kOperators.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const detail::OperatorInfo& op = detail::kOperators[i];
    out[i] = {op.symbol, op.level, op.postfix, op.comparison, op.name};
  }
  return out;
}();

// One row per kind of report, not per number: kErrorInvalidExpression stands in two rows, so a
// number alone does not identify one.
constexpr std::array<ErrorDescription, detail::kErrors.size()> kErrorDescriptions = [] {
  std::array<ErrorDescription, detail::kErrors.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const detail::ErrorInfo& e = detail::kErrors[i];
    out[i] = {e.number, e.text, e.kind == detail::ErrorKind::kUnrecognizedVariable};
  }
  return out;
}();

}  // namespace

std::span<const OperatorDescription> OperatorDescriptions() { return kOperatorDescriptions; }

std::span<const ErrorDescription> ErrorDescriptions() { return kErrorDescriptions; }

}  // namespace tallix
