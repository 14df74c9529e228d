// Feeds arbitrary bytes to Calculate with a host that knows a few names. The
// calculation must end, raise only its documented exceptions, and leave a
// consistent outcome.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tallix/tallix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tallix::TTallix calc(nullptr);
  int reports = 0;
  calc.OnError = [&reports](int, std::string) { ++reports; };
  calc.OnGetVariable = [](std::string name, tallix::Real& value, bool& accepted) {
    if (name == "A" || name == "x") {
      value = tallix::RealFromDouble(name == "A" ? 100 : -2.5);
      accepted = true;
    }
  };
  calc.Expression.assign(reinterpret_cast<const char*>(data), size);
  try {
    calc.Calculate();
  } catch (const tallix::EOverflow&) {
    return 0;
  } catch (const tallix::EDivByZero&) {
    return 0;
  }
  // A failed calculation leaves 0; a report always fails it.
  if (calc.ErrorFlag() && !calc.Value().IsZero()) std::abort();
  if (reports > 0 && !calc.ErrorFlag()) std::abort();
  return 0;
}
