// Placeholder: the number reader lands with the number-text work.
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {

ScanResult ScanNumber(std::string_view s) { return ScanResult{s.empty() ? 1 : 1, ExtF80{}}; }

void ParseOperand(std::string_view s, Real& v, int& code) {
  const ScanResult scan = ScanNumber(s);
  code = scan.code;
  v = StoreReal(scan.value);
}

}  // namespace tallix
