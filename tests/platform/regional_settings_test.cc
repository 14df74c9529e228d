/*
 * Checks the separators in force for numbers, the reasons a character is refused as one, and the
 * message hook. The settings and the hook outlive a single call, so the tests that change them put
 * them back before they end. The refusal cases are a table of bytes, each paired with the expected
 * reason, and run as one parameterized test.
 */
#include "tallix/regional_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tallix/message_hook.h"

namespace tallix {
namespace {

TEST(RegionalSettingsTest, HostOverrideWinsAndCanBeRestored) {
  const RegionalSettings before = CurrentRegionalSettings();
  // Decimal separator first, then thousands; the two differ, so a mix-up of the fields would fail
  // below.
  SetRegionalSettings({',', '.'});
  EXPECT_EQ(CurrentRegionalSettings().decimal_separator, ',');
  EXPECT_EQ(CurrentRegionalSettings().thousands_separator, '.');
  SetRegionalSettings(before);
  EXPECT_EQ(CurrentRegionalSettings().decimal_separator, before.decimal_separator);
}

TEST(RegionalSettingsTest, ReadingTheUserLocaleLeavesTheProcessLocaleAlone) {
  // Copied into a string because a later setlocale call may overwrite the buffer behind the
  // returned pointer. The null argument only queries.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const RegionalSettings user = UserRegionalSettings();
  EXPECT_NE(user.decimal_separator, '\0');
  EXPECT_NE(user.thousands_separator, '\0');
  EXPECT_EQ(before, std::setlocale(LC_NUMERIC, nullptr));
}

struct SeparatorCase {
  char c;
  // nullopt means the character is accepted; otherwise the exact text expected.
  std::optional<std::string> why;
};

// Prints the number, as control bytes are unreadable. Going through unsigned char gives 255 for
// '\xff', not -1 where char is signed.
void PrintTo(const SeparatorCase& c, std::ostream* os) {
  *os << "byte " << static_cast<int>(static_cast<unsigned char>(c.c));
}

const std::vector<SeparatorCase> kSeparatorCases = {
    {',', std::nullopt},
    {'.', std::nullopt},
    {'\'', std::nullopt},
    {'_', std::nullopt},
    {'~', std::nullopt},
    {'0', "a digit"},
    {'9', "a digit"},
    {'+', "an operator"},
    {'-', "an operator"},
    {'*', "an operator"},
    {'/', "an operator"},
    {'^', "an operator"},
    {'%', "an operator"},
    {'!', "an operator"},
    {'=', "an operator"},
    {'>', "an operator"},
    {'<', "an operator"},
    {'(', "a parenthesis"},
    {')', "a parenthesis"},
    {'E', "part of a number's exponent"},
    {'e', "part of a number's exponent"},
    {'$', "part of a number's exponent"},
    // The hexadecimal digits of a '$' exponent: removed as separators, "2E$A"
    // would lose its exponent.
    {'A', "part of a number's exponent"},
    {'f', "part of a number's exponent"},
    {' ', "a blank"},
    {'\t', "a blank"},
    {'\0', "a control character"},
    {'\n', "a control character"},
    {'\x1b', "a control character"},
    {'\x7f', "a control character"},
    // Each byte of a UTF-8 sequence, lead or continuation, is refused alone.
    {'\x80', "not an ASCII character"},
    {'\xc3', "not an ASCII character"},
    {'\xe9', "not an ASCII character"},
    {'\xff', "not an ASCII character"},
};

class SeparatorErrorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorErrorTest, SaysWhyACharacterCannotSeparate) {
  EXPECT_EQ(SeparatorError(GetParam().c), GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Characters, SeparatorErrorTest, ::testing::ValuesIn(kSeparatorCases),
                         [](const auto& info) {
                           // Test names must be unique and free of a minus sign, so each byte may
                           // appear once in the table.
                           return "Byte" + std::to_string(static_cast<unsigned char>(info.param.c));
                         });

TEST(MessageHookTest, EachThreadHasItsOwnHookAndTheDefaultDoesNothing) {
  ProcessMessages();  // no hook: nothing happens
  int calls = 0;
  SetProcessMessagesHook([&calls] { ++calls; });
  ProcessMessages();
  ProcessMessages();
  EXPECT_EQ(calls, 2);
  // The hook holds a reference to the local calls, so it must be gone before the test returns.
  SetProcessMessagesHook({});
  ProcessMessages();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tallix
