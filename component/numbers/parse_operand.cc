#include "component/numbers/load_store.h"
#include "component/numbers/scan_number.h"
#include "tallix/numbers.h"

namespace tallix {

void ParseOperand(std::string_view s, Real& v, int& code) {
  code = 0;
  if (!s.empty() && (s[0] == 'e' || s[0] == 'E')) {
    code = 1;
    return;
  }
  const ScanResult scan = ScanNumber(s);
  // StoreReal's EOverflow leaves from here with code 0 and v untouched.
  const Real stored = StoreReal(scan.value);
  code = scan.code;
  v = stored;
}

}  // namespace tallix
