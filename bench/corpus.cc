#include "corpus.h"

#include <cmath>

namespace tallix::bench {

std::vector<Case> ShortCases() {
  return {
      {"short_1", "short", "2*(3+4)^2", 98},
      {"short_2", "short", "1+2*3-4/5", 6.2},
      {"short_3", "short", "A*2+1", 201},
      {"short_4", "short", "(1.5+2.25)*(3-0.5)/7", 3.75 * 2.5 / 7},
      {"short_5", "short", "((((1+2)*3)+4)*5)", 65},
  };
}

Case MixCase() {
  // Drawn once by a seeded generator from dyadic decimals, divisors that are
  // powers of two and small bases under ^, so that every part and every
  // order of summing them is exact in a Real and in a double.
  std::string text =
      "6.25+7+A/0.25+2+(A-3.5*((A*A/16-A/8+A+A/2/0.25)+2*A/2-(A*A-A*2.75)/16+6.25^2/16)-1.5*((12.5-"
      "A/0.25+0.75*3)/4+(4.5/8-A+12.5/0.25*A+A*A)*(A-A/16/0.25+1.25/0.5)+(A*3.5*0.5-0.5/0.5/"
      "0.5)*(A*"
      "A*0.5+A/2/4+0.75^2*A+3.5/0.5)-(A*A*A-A*A)*0.375^3/2)/0.5)+(A-A-A)";
  return {"mix_250", "mix", std::move(text), -3082805887.0 / 512};
}

Case SumCase(int bytes) {
  const std::string term = "+1.25*A-7/8*2+(A-3)/4";
  const int terms = (bytes - 1) / static_cast<int>(term.size());
  std::string text = "0";
  text.reserve(1 + term.size() * static_cast<std::size_t>(terms));
  for (int i = 0; i < terms; ++i) text += term;
  const std::string size = bytes >= 1'000'000 ? std::to_string(bytes / 1'000'000) + "MB"
                                              : std::to_string(bytes / 1000) + "KB";
  // Every term and every partial sum is exact in a Real and in a double.
  return {"sum_" + size, "sum", std::move(text), 147.5 * terms};
}

Case NestedCase(int depth) {
  std::string text;
  text.reserve(4 * static_cast<std::size_t>(depth) + 1);
  for (int i = 0; i < depth; ++i) text += "(1+";
  text += 'A';
  text.append(static_cast<std::size_t>(depth), ')');
  return {"nested_" + std::to_string(depth), "nested", std::move(text), 100.0 + depth};
}

std::vector<Case> Corpus(bool short_mode) {
  std::vector<Case> cases = ShortCases();
  cases.push_back(MixCase());
  for (const int bytes : {1000, 10'000, 100'000, 1'000'000}) {
    if (short_mode && bytes > 10'000) break;
    cases.push_back(SumCase(bytes));
  }
  for (const int depth : {100, 1000, 10'000, 100'000}) {
    if (short_mode && depth > 1000) break;
    cases.push_back(NestedCase(depth));
  }
  return cases;
}

bool Matches(double value, double expected) {
  return std::abs(value - expected) <= 1e-11 * std::abs(expected);
}

}  // namespace tallix::bench
