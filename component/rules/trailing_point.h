#ifndef TALLIX_COMPONENT_RULES_TRAILING_POINT_H_
#define TALLIX_COMPONENT_RULES_TRAILING_POINT_H_

// One '.' at the end of the text is dropped before anything reads it: '5.'
// is 5, '5..' is '5.'.
namespace tallix::detail {

// Returns `text` without its last unit when that is a '.'; works on any
// string or view whose units compare with '.'.
template <typename String>
constexpr String WithoutTrailingPoint(String text) {
  if (text.empty() || text.back() != '.') return text;
  if constexpr (requires { text.pop_back(); }) {
    text.pop_back();
  } else {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_TRAILING_POINT_H_
