#include "component/rules/signs.h"

namespace tallix::detail {

LeadingSigns ReadLeadingSigns(TextView text, SignsEnd end) {
  // A sign that ends the text is taken only by an operand.
  const std::size_t after = end == SignsEnd::kAnywhere ? 0 : 1;
  LeadingSigns signs;
  if (text.size() > after && IsTypedSign(text[0])) {
    signs.negative = text[0] == '-';
    signs.length = 1;
  }
  // After a typed '-', kOwnMinus turns the result back to positive and length becomes 2.
  if (text.size() > signs.length + after && text[signs.length] == kOwnMinus) {
    signs.negative = !signs.negative;
    signs.has_own = true;
    ++signs.length;
  }
  return signs;
}

Text CombineLeadingSigns(Text value) {
  // The leading signs of a text are its first units.
  struct TextSigns {
    Text& text;
    std::size_t signs = 0;
    std::size_t next = 0;
    bool Carrier(Unit& u) {
      while (signs < text.size() && IsLeadingSign(text[signs])) ++signs;
      if (signs == text.size()) return false;
      u = text[signs];
      return true;
    }
    bool NextSign(Unit& u) {
      if (next == signs) return false;
      u = text[next++];
      return true;
    }
    void SetOwnSign(bool minus) {
      text.erase(0, signs);
      if (minus) text.insert(text.begin(), kOwnMinus);
    }
  } view{value};
  CombineLeadingSignsIn(view);
  return value;
}

}  // namespace tallix::detail
