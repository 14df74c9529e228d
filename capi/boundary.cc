/*
 * Carries a host's answer into a calculation and turns the exceptions that leave one into status
 * codes. A stop travels as StopRequested from the lookup up to the catch block that asks for the
 * status.
 */
#include "capi/boundary.h"

#include <new>
#include <stdexcept>
#include <typeinfo>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix::capi {

bool AskLookup(tallix_lookup_fn lookup, void* user, const std::string& name, Real& slot) {
  // Both candidates start from the entry value, so a host that answers without writing one hands
  // that value back.
  tallix_real real = ToC(slot);
  double number = slot.ToDouble();
  switch (lookup(user, name.data(), name.size(), &real, &number)) {
    case TALLIX_ANSWER_REAL:
      slot = FromC(real);
      return true;
    case TALLIX_ANSWER_DOUBLE:
      slot = RealFromDouble(number);
      return true;
    case TALLIX_STOP:
      throw StopRequested{};
    default:
      return false;
  }
}

tallix_status CurrentStatus() noexcept {
  // Rethrows the current exception to sort it by type. std::invalid_argument derives from
  // std::logic_error, so its handler must come first.
  try {
    throw;
  } catch (const EOverflow&) {
    return TALLIX_OVERFLOW;
  } catch (const EDivByZero&) {
    return TALLIX_DIVISION_BY_ZERO;
  } catch (const StopRequested&) {
    return TALLIX_STOPPED;
  } catch (const std::bad_alloc&) {
    return TALLIX_OUT_OF_MEMORY;
  } catch (const std::invalid_argument&) {
    return TALLIX_INVALID_ARGUMENT;  // a separator of the options
  } catch (const std::logic_error& e) {
    // TTallix::Calculate on an instance that calculates throws exactly a
    // std::logic_error; its subclasses (std::length_error...) mean other things.
    return typeid(e) == typeid(std::logic_error) ? TALLIX_BUSY : TALLIX_INTERNAL_ERROR;
  } catch (...) {
    return TALLIX_INTERNAL_ERROR;
  }
}

}  // namespace tallix::capi
