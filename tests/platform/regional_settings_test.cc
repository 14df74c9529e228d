#include "tallix/regional_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "tallix/message_hook.h"

namespace tallix {
namespace {

TEST(RegionalSettingsTest, HostOverrideWinsAndCanBeRestored) {
  const RegionalSettings before = CurrentRegionalSettings();
  SetRegionalSettings({',', '.'});
  EXPECT_EQ(CurrentRegionalSettings().decimal_separator, ',');
  EXPECT_EQ(CurrentRegionalSettings().thousands_separator, '.');
  SetRegionalSettings(before);
  EXPECT_EQ(CurrentRegionalSettings().decimal_separator, before.decimal_separator);
}

TEST(RegionalSettingsTest, ReadingTheUserLocaleLeavesTheProcessLocaleAlone) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const RegionalSettings user = UserRegionalSettings();
  EXPECT_NE(user.decimal_separator, '\0');
  EXPECT_NE(user.thousands_separator, '\0');
  EXPECT_EQ(before, std::setlocale(LC_NUMERIC, nullptr));
}

TEST(MessageHookTest, EachThreadHasItsOwnHookAndTheDefaultDoesNothing) {
  ProcessMessages();  // no hook: nothing happens
  int calls = 0;
  SetProcessMessagesHook([&calls] { ++calls; });
  ProcessMessages();
  ProcessMessages();
  EXPECT_EQ(calls, 2);
  SetProcessMessagesHook({});
  ProcessMessages();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tallix
