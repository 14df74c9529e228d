#ifndef TALLIX_CAPI_BOUNDARY_H_
#define TALLIX_CAPI_BOUNDARY_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tallix/real.h"
#include "tallix/tallix_c.h"

// What every function of the C interface needs where C and C++ meet: values
// across, the host's lookup, and exceptions turned into statuses.
namespace tallix::capi {

// The first field of every object the interface hands out: the mark of its
// kind while it lives, cleared as it is freed, so that a debug build catches
// a freed object, or a pointer to something else, handed back (CheckLive).
// A release build checks nothing.
template <std::uint32_t kMark>
class LiveMark {
 public:
  LiveMark() = default;
  LiveMark(const LiveMark&) = delete;
  LiveMark& operator=(const LiveMark&) = delete;
  // Volatile: a store to an object that is going away is otherwise dropped.
  ~LiveMark() { mark_ = 0; }

  bool Live() const { return mark_ == kMark; }

 private:
  volatile std::uint32_t mark_ = kMark;
};

inline constexpr std::uint32_t kCalculatorMark = 0x54584341;  // "TXCA"
inline constexpr std::uint32_t kResultMark = 0x54585253;      // "TXRS"
inline constexpr std::uint32_t kFormulaMark = 0x5458464d;     // "TXFM"

// Asserts, in a debug build, that `object` is null or lives.
template <typename T>
void CheckLive([[maybe_unused]] const T* object) {
  assert((object == nullptr || object->mark.Live()) && "a freed or foreign tallix object");
}

// Thrown through the calculation by a lookup that answered TALLIX_STOP.
struct StopRequested {};

inline Real FromC(tallix_real x) {
  std::array<std::uint8_t, Real::kSize> bytes;
  for (int i = 0; i < Real::kSize; ++i) bytes[i] = x.bytes[i];
  return Real::FromBytes(bytes);
}

inline tallix_real ToC(Real x) {
  tallix_real out;
  const auto bytes = x.Bytes();
  for (int i = 0; i < Real::kSize; ++i) out.bytes[i] = bytes[i];
  return out;
}

// Asks `lookup` for `name` with `slot` as the value on entry: true, with the
// answer in `slot`, when it answered. Throws EOverflow for a double beyond
// the Real range and StopRequested for TALLIX_STOP.
bool AskLookup(tallix_lookup_fn lookup, void* user, const std::string& name, Real& slot);

// The status for the exception being handled; only inside a catch block.
tallix_status CurrentStatus() noexcept;

// Hands out `text`: its length to `*length` unless that is null, and its
// NUL-terminated bytes.
inline const char* TextOut(const std::string& text, std::size_t* length) {
  if (length != nullptr) *length = text.size();
  return text.c_str();
}

// An empty text, for a null handle or a missing report.
inline const char* EmptyText(std::size_t* length) {
  if (length != nullptr) *length = 0;
  return "";
}

}  // namespace tallix::capi

#endif  // TALLIX_CAPI_BOUNDARY_H_
