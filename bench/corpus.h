#ifndef TALLIX_BENCH_CORPUS_H_
#define TALLIX_BENCH_CORPUS_H_

// The texts on which Tallix and the general-purpose evaluators are compared,
// each with the value every one of them must give for A = 100.
#include <string>
#include <vector>

namespace tallix::bench {

struct Case {
  std::string name;   // "short_1", "sum_1KB", "nested_1000", ...
  std::string group;  // "short", "mix", "sum" or "nested"
  std::string text;
  double expected;
};

// The five short texts.
std::vector<Case> ShortCases();

// A fixed mix of 250 characters: + - * / and ^ with whole exponents,
// decimals, A and parentheses.
Case MixCase();

// "0" followed by repetitions of "+1.25*A-7/8*2+(A-3)/4" (147.5 each), about
// `bytes` characters long.
Case SumCase(int bytes);

// "(1+" `depth` times, then "A", then `depth` closing parentheses: A + depth.
Case NestedCase(int depth);

// The whole corpus: the short texts, the mix, the sums of 1 KB to 1 MB, nesting 100 to
// 100,000. `short_mode` keeps the sums to 10 KB and the nesting to 1,000.
std::vector<Case> Corpus(bool short_mode);

// Whether `value` is `expected` to within the 40 bits of a Real.
bool Matches(double value, double expected);

}  // namespace tallix::bench

#endif  // TALLIX_BENCH_CORPUS_H_
