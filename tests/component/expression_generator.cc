/*
 * Builds random expressions, each with a host to answer for its names, as input for comparing two
 * calculators. Each of the three public makers reseeds the engine from the seed and the index,
 * picks a host, and grows a text by mutual recursion between expressions and operands, with a
 * depth limit that ends it. One maker yields mixed and sometimes damaged texts, one wraps a
 * failing piece in layers of groups, and one keeps to a plainer grammar. Cases depend on the order
 * of the random draws, so adding, removing or moving a draw changes what a given seed and index
 * produce.
 */
#include "tests/component/expression_generator.h"

#include "tallix/numbers.h"

namespace tallix::testing {
namespace {

// Hosts of the generated cases. A, C, D and Z are known; D is small enough
// to be written back with an exponent sign.
Host KnownNamesHost() {
  Host h;
  // C is negative and Z is zero, so names also bring in negative operands and zero divisors.
  h.variables = {{"A", RealFromDouble(100)},
                 {"C", RealFromDouble(-0.5)},
                 {"D", RealFromDouble(1e-5)},
                 {"Z", Real{}}};
  return h;
}

// How the host of a generated case answers for the names it does not know.
enum class Others { kRefused, kAcceptedWithoutValue, kNoHandler };

// Sets the host together with the description printed when a case differs. The values are spelled
// out in that text by hand, so a change in KnownNamesHost has to be repeated here.
void SetHost(GeneratedCase& c, Others others) {
  switch (others) {
    case Others::kRefused:
      c.host = KnownNamesHost();
      c.host_name = "known names (A=100 C=-0.5 D=1E-5 Z=0), others refused";
      return;
    case Others::kAcceptedWithoutValue:
      c.host = KnownNamesHost();
      c.host.accept_unknown_without_value = true;
      c.host_name = "known names, others accepted without a value";
      return;
    case Others::kNoHandler:
      c.host = HostWithoutHandler();
      c.host_name = "no OnGetVariable handler";
      return;
  }
}

}  // namespace

GeneratedCase ExpressionGenerator::Make(std::uint64_t seed, std::uint64_t index) {
  // std::seed_seq keeps only 32 bits of each value, so both 64-bit numbers are passed as two
  // halves. Seeding for each case lets a single one be rebuilt without generating those before it.
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
  rng_.seed(seq);
  GeneratedCase c;
  // One draw splits the hosts about 70 to 15 to 15: names refused, accepted without a value, and
  // no handler.
  const int kind = Below(100);
  SetHost(c, kind < 70   ? Others::kRefused
             : kind < 85 ? Others::kAcceptedWithoutValue
                         : Others::kNoHandler);
  // Usually 1 to 4 terms; about three cases in a hundred get 10 to 39.
  const int terms = Percent(3) ? 10 + Below(30) : 1 + Below(4);
  c.expression = Expression(0, terms);
  // Comes after the whole text is built, so that a change can break the pairing of parentheses
  // across groups. The text calculated beforehand is left undisturbed.
  Disturb(c.expression);
  // Left empty in the other cases, which the caller takes to mean that nothing is calculated
  // first.
  if (Percent(5)) c.before = Expression(0, 1 + Below(3));
  return c;
}

GeneratedCase ExpressionGenerator::MakeNestedAfterError(std::uint64_t seed, std::uint64_t index) {
  // The extra 7 gives this maker a different random sequence from Make for the same seed and
  // index; MakePlain adds 11 for the same reason.
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32), 7u};
  rng_.seed(seq);
  GeneratedCase c;
  // Many of the failing pieces rest on B, which KnownNamesHost does not know. In about a fifth of
  // the cases such names are accepted without a value, so those pieces take another course than a
  // refusal.
  SetHost(c, Percent(20) ? Others::kAcceptedWithoutValue : Others::kRefused);
  static const char* const kFailures[] = {"B",   "1+B", "B*2",  "1/0", "2^B",  "(B)", "x1E-3",
                                          "5*-", "B!",  "1E+B", "-B",  "0^-1", "B<1", "1E-"};
  std::string s = Pick(kFailures);
  const int levels = 1 + Below(12);
  // Works from the inside out, each level adding one pair of parentheses. Pieces are joined
  // without an operator, so "1/0" with "2" before it and "+" after it becomes "(21/0+)".
  for (int level = 0; level < levels; ++level) {
    std::string before;
    std::string after;
    for (int k = Below(4); k > 0; --k) before += Piece();
    for (int k = Below(3); k > 0; --k) after += Piece();
    s = "(" + before + s + after + ")";
    // Puts a separate group and an operator in front, so that groups stand beside the failing one
    // as well as around it. Starting at depth 2 lets that group hold just one further level.
    if (Percent(15)) s = "(" + Expression(2, 1 + Below(3)) + ")" + Operator() + s;
  }
  if (Percent(30)) s += Operator() + Expression(1, 1 + Below(3));
  c.expression = s;
  return c;
}

GeneratedCase ExpressionGenerator::MakePlain(std::uint64_t seed, std::uint64_t index) {
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32),
                    11u};
  rng_.seed(seq);
  GeneratedCase c;
  // The second draw is made only in the remaining 85 of a hundred, so about 4 have no handler and
  // 81 refuse unknown names.
  if (Percent(15)) {
    SetHost(c, Others::kAcceptedWithoutValue);
  } else {
    SetHost(c, Percent(5) ? Others::kNoHandler : Others::kRefused);
  }
  c.expression = PlainExpression(0, Percent(5) ? 10 + Below(30) : 1 + Below(5));
  if (Percent(3)) c.expression += '.';
  if (Percent(5)) c.before = PlainExpression(0, 1 + Below(3));
  return c;
}

// Writes operands joined by operators, with no '!' and no empty groups. Repeats in the table act
// as weights: '*' fills 3 of the 16 places, '^' only one.
std::string ExpressionGenerator::PlainExpression(int depth, int terms) {
  static const char* const kOperators[] = {"+", "-", "*", "/", "^", "%", "<", ">",
                                           "=", "+", "-", "*", "/", "*", "-", "+"};
  std::string s;
  if (Percent(15)) s += Percent(60) ? "-" : "+";
  if (Percent(4)) s += SignRun();
  s += PlainOperand(depth);
  for (int i = 1; i < terms; ++i) {
    const std::string op = Pick(kOperators);
    s += op;
    // A sign straight after one of these belongs to the right operand, as in "2*-3". When the draw
    // fails, the branch below may still add a run of signs.
    if ((op == "*" || op == "/" || op == "^" || op == "%") && Percent(25)) {
      s += Percent(70) ? "-" : "+";
    } else if (Percent(6)) {
      s += SignRun();  // folds with the operator before it, or with nothing
    }
    s += PlainOperand(depth);
  }
  return s;
}

std::string ExpressionGenerator::PlainOperand(int depth) {
  static const char* const kNumbers[] = {"0",
                                         "1",
                                         "2",
                                         "3",
                                         "10",
                                         "0.5",
                                         "2.5",
                                         "3.5",
                                         "0.4",
                                         ".5",
                                         "5.",
                                         "1E-5",
                                         "1e-5",
                                         "1E+3",
                                         "1E38",
                                         "1.7E38",
                                         "1E39",
                                         "1e99",
                                         "1E-39",
                                         "32767",
                                         "32768",
                                         "40000",
                                         "65536",
                                         "1E12",
                                         "1099511627777",
                                         "9.99999999999482206E-8",
                                         "3E-39",
                                         "0.1",
                                         "7",
                                         "0.001",
                                         "123456789012345678901234",
                                         "1E4933",
                                         "0.0001"};
  static const char* const kNames[] = {"A", "A", "B", "C", "D", "Z", "x1", "E5", "e", "_q", "Ab"};
  std::string s;
  const int kind = Below(100);
  // From depth 4 on only numbers are written, which ends the recursion and keeps groups at most
  // four deep.
  if (kind < 45 || depth >= 4) {
    s = Percent(50) ? std::to_string(Below(20)) : Pick(kNumbers);
  } else if (kind < 70) {
    s = Pick(kNames);
  } else {
    std::string group = "(" + PlainExpression(depth + 1, 1 + Below(4)) + ")";
    // The implicit '*' of a digit or a group before a group, or of a group
    // before a number.
    if (Percent(10)) group = std::to_string(Below(10)) + group;
    // The additions are drawn independently and in this order, so one operand can carry all of
    // them, as in "3(1+2)(4)5".
    if (Percent(10)) group += "(" + PlainExpression(depth + 1, 1 + Below(2)) + ")";
    if (Percent(8)) group += std::to_string(Below(10));
    s = group;
  }
  return s;
}

// Many pieces are incomplete on purpose and merge with what follows: "1E-" before "5" reads as
// "1E-5", and "A*" waits for an operand.
std::string ExpressionGenerator::Piece() {
  static const char* const kPieces[] = {"1",  "2",    "0.5", ".",  "E",  "e",  "1E",   "1E-", "-",
                                        "+",  "--",   "*",   "/",  "^",  "%",  "!",    "<",   ">",
                                        "=",  "A",    "B",   "C",  "$",  "5",  "(-1)", "(1)", "()",
                                        "3!", "1E+3", "<-",  "=+", "A*", "B+", "1E-5"};
  return Pick(kPieces);
}

// Writes at least one operand, even when terms is below 1.
std::string ExpressionGenerator::Expression(int depth, int terms) {
  std::string s;
  if (Percent(20)) s += SignRun();
  s += Operand(depth);
  for (int i = 1; i < terms; ++i) {
    s += Operator();
    if (Percent(25)) s += SignRun();
    s += Operand(depth);
  }
  // Leaves an operator without a right operand at the end.
  if (Percent(6)) s += Operator();
  if (Percent(3)) s += '.';
  return s;
}

std::string ExpressionGenerator::Operand(int depth) {
  std::string s;
  const int kind = Below(100);
  // At depth 3 the choice is always a number, whatever was drawn, so the recursion ends.
  if (kind < 62 || depth >= 3) {
    s = Number();
  } else if (kind < 80) {
    s = Name();
  } else if (kind < 83) {
    s = "()";
  } else if (kind < 87) {
    // Signs before an operator: a group that holds no value.
    s = "(" + SignRun() + Operator() + (Percent(70) ? Operand(depth + 1) : "") + ")";
  } else {
    s = "(" + Expression(depth + 1, 1 + Below(3)) + ")";
  }
  // Applies to whatever was chosen above, so a name, a group or even "()" can be followed by '!'.
  if (Percent(7)) s += '!';
  return s;
}

std::string ExpressionGenerator::Number() {
  static const char* const kSpecial[] = {"0",      "1",
                                         "2",      "3",
                                         "10",     "0.5",
                                         "2.5",    "3.5",
                                         "7.5",    "0.4",
                                         ".5",     "5.",
                                         ".",      "0.00001",
                                         "1E-5",   "1e-5",
                                         "1E+3",   "2E$A",
                                         "1E-$2",  "1E",
                                         "1E-",    "1E38",
                                         "1.7E38", "1E39",
                                         "1e99",   "1E-39",
                                         "32767",  "32768",
                                         "65536",  "40000",
                                         "34",     "33",
                                         "1E12",   "1099511627777",
                                         "100000", "9.99999999999482206E-8",
                                         "3E-39",  "0.1"};
  const int kind = Below(100);
  if (kind < 35) return std::to_string(Below(13));
  if (kind < 45) return std::to_string(Below(1000000));
  if (kind < 55) return std::to_string(Below(100)) + "." + std::to_string(Below(1000));
  // Builds a number with an exponent from its parts, such as "4.17e-9"; the empty entries among
  // the signs leave the exponent unsigned in two of five draws.
  if (kind < 70) {
    static const char* const kSigns[] = {"", "", "-", "+", "-"};
    static const char* const kLetters[] = {"E", "e"};
    std::string s = std::to_string(1 + Below(9));
    if (Percent(30)) s += "." + std::to_string(Below(100));
    s += Pick(kLetters);
    s += Pick(kSigns);
    if (Percent(8)) {
      // The string holds 22 characters, so Below(22) does not reach its terminating null.
      s += "$" + std::string(1, "0123456789ABCDEFabcdef"[Below(22)]);
    } else {
      // Exponents mostly stay between 0 and 11; in a fifth of the draws they go up to 59, far
      // enough for the number to overflow or vanish.
      s += std::to_string(Below(Percent(20) ? 60 : 12));
    }
    return s;
  }
  return Pick(kSpecial);
}

// Three of the sixteen entries are A, so a known name comes up often. "E5" and "e3" are names that
// look like the exponent of a number.
std::string ExpressionGenerator::Name() {
  static const char* const kNames[] = {"A", "A", "A",  "B",  "C",  "D",  "Z",  "x",
                                       "E", "e", "A1", "x1", "Ab", "E5", "e3", "_"};
  return Pick(kNames);
}

// '!' is also drawn as if it stood between two operands, giving texts such as "2!3", besides the
// suffix that Operand adds.
std::string ExpressionGenerator::Operator() {
  static const char* const kOperators[] = {"+", "+", "-", "-", "*", "*", "/", "^",
                                           "%", "!", "=", "<", ">", "-", "*", "+"};
  return Pick(kOperators);
}

std::string ExpressionGenerator::SignRun() {
  static const char* const kRuns[] = {"-", "-", "+", "--", "-+", "+-", "-+-", "---"};
  return Pick(kRuns);
}

// Now and then breaks the shape: a stray character put in, one taken out, or
// two swapped, so that out-of-order parentheses, doubled operators and odd
// bytes come up too.
void ExpressionGenerator::Disturb(std::string& s) {
  static const char kStray[] = "()()+-*/^%!=<>.E$e, A~\xff";
  // About four texts in five stay as they are; the others get one or two changes.
  int changes = Percent(20) ? 1 + Below(2) : 0;
  while (changes-- > 0) {
    const int kind = Below(3);
    // The position may equal the length, which is valid for inserting at the end; the other two
    // changes have to move it back.
    const std::size_t at = static_cast<std::size_t>(Below(static_cast<int>(s.size()) + 1));
    // Texts shorter than two characters always get an insertion: a swap needs two characters, and
    // taking one from an empty text would step before its start.
    if (kind == 0 || s.size() < 2) {
      // sizeof counts the terminating null, so one is taken off to keep it from being inserted.
      s.insert(at, 1, kStray[Below(static_cast<int>(sizeof kStray) - 1)]);
    } else if (kind == 1) {
      s.erase(at == s.size() ? at - 1 : at, 1);
    } else {
      // Both i and i + 1 must lie inside the text. With five characters, positions 3, 4 and 5 all
      // give i = 3, which swaps the last two.
      const std::size_t i = at == s.size() ? at - 2 : (at == s.size() - 1 ? at - 1 : at);
      std::swap(s[i], s[i + 1]);
    }
  }
}

}  // namespace tallix::testing
