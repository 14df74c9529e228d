// Fills in what the C++20 library of older Emscripten releases (3.1.x, as
// Debian ships it) lacks. Force-included into the web build only; with a
// library that has these, it adds nothing.
#ifndef WEB_COMPAT_LIBCXX_COMPAT_H_
#define WEB_COMPAT_LIBCXX_COMPAT_H_

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#endif  // WEB_COMPAT_LIBCXX_COMPAT_H_
