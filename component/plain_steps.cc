/*
 * Turns tokens back into text, walking a token range and the list of open groups side by side, so
 * that each pending '(' lands in front of the first token inside it.
 */
#include "component/plain_steps.h"

#include "tallix/numbers.h"

namespace tallix::detail {
namespace {

void AppendToken(std::string& out, std::string_view text, const PlainToken& t) {
  switch (t.kind) {
    case PlainToken::Kind::kClose:
      out.push_back(')');
      return;
    case PlainToken::Kind::kOpen:
    case PlainToken::Kind::kNumber:
    case PlainToken::Kind::kName:
      break;
  }
  // An operator is stored with the token after it, so it goes out first; 0 means none stands
  // there.
  if (t.op != 0) out.push_back(t.op);
  if (t.sign != 0) out.push_back(t.sign);
  if (t.kind == PlainToken::Kind::kOpen) {
    out.push_back('(');
    return;
  }
  if (t.own_minus) out.push_back('-');
  if (t.kind == PlainToken::Kind::kNumber && t.computed) {
    out.append(FormatNumber(t.value, 20, '.'));
  } else {
    // Reads the text again at t.begin, so a name token must hold its offset there, not the index
    // that TokenizePlain stores when given notes.
    out.append(PlainOperandText(text, t));
  }
}

// The '(' of an open group, with what stood before it.
void AppendOpen(std::string& out, const PlainGroup& group) {
  if (group.op != 0) out.push_back(group.op);
  if (group.sign != 0) out.push_back(group.sign);
  out.push_back('(');
}

}  // namespace

void AppendPlainTokens(std::string& out, std::string_view text, const PlainToken* tokens,
                       std::size_t from, std::size_t to, std::span<const PlainGroup> open) {
  std::size_t g = 0;
  for (std::size_t i = from; i < to; ++i) {
    // Groups sharing a start all open here, in list order: two starting at 1 give "((" before
    // token 1.
    for (; g < open.size() && open[g].start <= i; ++g) AppendOpen(out, open[g]);
    AppendToken(out, text, tokens[i]);
  }
  for (; g < open.size(); ++g) AppendOpen(out, open[g]);
}

}  // namespace tallix::detail
