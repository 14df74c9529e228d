// Placeholder: the calculator lands with the calculator work.
#include "tallix/tallix.h"

namespace tallix {

TTallix::TTallix(TComponent* AOwner) : TComponent(AOwner) {
  ErrorFlag_ = false;
  interval = 50;
}

TTallix::~TTallix() = default;

void TTallix::Loaded() { TComponent::Loaded(); }

void TTallix::ParseOperand(std::string_view S, Real& V, int& Code) const {
  // The qualifier picks the free function; the bare name would find this member and recurse
  // without end.
  tallix::ParseOperand(S, V, Code);
}

void TTallix::Calculate() {
  ErrorFlag_ = false;
  Value_ = Real{};
  int code = 0;
  ParseOperand(Expression, Value_, code);
  if (code != 0) {
    Value_ = Real{};
    ErrorNumber_ = kErrorInvalidExpression;
    ErrorText_ = "Invalid expression";
    ErrorFlag_ = true;
    // Called last, so the handler finds the flag, number and text already set and the value zero.
    if (OnError) OnError(ErrorNumber_, ErrorText_);
  }
}

}  // namespace tallix
