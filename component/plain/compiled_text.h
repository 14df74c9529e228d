#ifndef TALLIX_COMPONENT_PLAIN_COMPILED_TEXT_H_
#define TALLIX_COMPONENT_PLAIN_COMPILED_TEXT_H_

#include <memory>
#include <string>
#include <string_view>

#include "component/plain/call_program.h"
#include "component/plain/plain_program.h"
#include "component/rules/stop_check.h"

namespace tallix::detail {

// The program of the last text a TTallix compiled, kept for the next
// Calculate of the same text.
struct CompiledText {
  // The key: the text without blanks, and the thousands separator that
  // was removed from it. A plain text is not held twice: it is the
  // program's text, then the trailing '.' that compiling dropped, if any;
  // `text` holds the key only when the program's text is another (a text
  // that is not plain, or whose sign runs compiling folded).
  std::string text;
  bool key_in_program = false;
  bool trailing_point = false;
  char thousands_separator = 0;
  // False: the text is not plain, and is rewritten.
  bool plain = false;
  PlainProgram program;
  // The program decoded for Calculate again, once the same text comes a
  // second time (`decoded`), when it can be (`call_made`).
  bool decoded = false;
  bool call_made = false;
  CallProgram call;

  // Whether `expression` is the text of the key.
  [[gnu::always_inline]] bool Holds(std::string_view expression) const {
    if (!key_in_program) return EqualInBlocks(expression, text);
    const std::string& base = program.text;
    return expression.size() == base.size() + trailing_point &&
           (!trailing_point || expression.back() == '.') &&
           EqualInBlocks(expression.substr(0, base.size()), base);
  }

  // A CompiledText for a new TTallix: the one a TTallix on this thread left
  // last, if any, so that one TTallix after another reuses its storage.
  static std::unique_ptr<CompiledText> Take();
  // Keeps `gone` for the next Take on this thread, which leaves it null,
  // unless it holds more than a small text needs: then it stays, for its
  // owner to free.
  static void Leave(std::unique_ptr<CompiledText>& gone);
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_COMPILED_TEXT_H_
