#include "component/tallix_core.h"

namespace tallix::detail {

void TallixCore::FoldSigns(Text& S) {
  // Every maximal run of signs becomes one: '-' for an odd number of '-',
  // '+' otherwise. This is what replacing the pairs "++", "+-", "--", "-+"
  // one at a time comes to, in one pass.
  Text out;
  out.reserve(S.size());
  for (std::size_t i = 0; i < S.size();) {
    if (!IsTypedSign(S[i])) {
      out.push_back(S[i++]);
      continue;
    }
    bool negative = false;
    for (; i < S.size() && IsTypedSign(S[i]); ++i) negative ^= S[i] == '-';
    out.push_back(negative ? '-' : '+');
  }
  S = std::move(out);
}

Text TallixCore::ReduceParentheses(Text S) {
  Text working = std::move(S);
  const Text before_fold = working;
  FoldSigns(working);
  if (working != before_fold) Step(working);
  if (working.find_first_of(u"()") == Text::npos) return working;

  // One pass with a stack of open groups: each ')' closes the innermost open
  // group, which is the group the first ')' of the text closes once every
  // earlier group has been replaced by its value.
  Text out;
  out.reserve(working.size());
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < working.size(); ++i) {
    const Unit u = working[i];
    if (u == '(') {
      open.push_back(out.size());
      out.push_back(u);
      continue;
    }
    if (u != ')' || open.empty()) {
      out.push_back(u);
      continue;
    }
    const std::size_t start = open.back();
    open.pop_back();
    Text value;
    if (start + 1 == out.size()) {
      value = u"0";
    } else {
      Text inside = out.substr(start + 1);
      if (t_.OnStep) {
        step_prefix_ = TextView(out).substr(0, start + 1);
        step_suffix_ = TextView(working).substr(i);
        step_inside_group_ = true;
      }
      Text copy = inside;
      value = ReduceFlat(copy);
      step_inside_group_ = false;
      if (t_.ErrorFlag_) value = std::move(inside);
    }
    out.resize(start);
    out.append(CombineLeadingSigns(std::move(value)));
    if (t_.OnStep) {
      Text whole = out;
      whole.append(TextView(working).substr(i + 1));
      Step(whole);
    }
  }
  return out;
}

}  // namespace tallix::detail
