#include "platform/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using platform::IniSettingsStore;
using platform::SettingValue;

TEST(IniSettingsStoreTest, ValuesKeepTextAndTypeThroughARoundTrip) {
  std::string path = testing_support::MakeTempDir() + "sub/dir/settings.conf";
  IniSettingsStore store(path, "Preferences");
  EXPECT_FALSE(store.load().has_value());  // no file yet
  std::vector<std::pair<std::string, SettingValue>> values = {
      {"Text", std::string("a=b [c] \"d\" \\e\nf ;g #h")},
      {"Empty", std::string()},
      {"Number", int32_t{-2147483647 - 1}},
      {"Digits", std::string("42")},
  };
  ASSERT_TRUE(store.save(values));
  auto loaded = store.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->at("Text"), SettingValue(std::string("a=b [c] \"d\" \\e\nf ;g #h")));
  EXPECT_EQ(loaded->at("Empty"), SettingValue(std::string()));
  EXPECT_EQ(loaded->at("Number"), SettingValue(int32_t{-2147483647 - 1}));
  EXPECT_EQ(loaded->at("Digits"), SettingValue(std::string("42")));  // a text, not a number
}

TEST(IniSettingsStoreTest, MissingGroupAndUnreadableLines) {
  std::string path = testing_support::WriteFile(testing_support::MakeTempDir() + "s.conf",
                                                "[Other]\nA=1\n[Preferences]\nB=12abc\nC=\"open\nD=7\r\n");
  EXPECT_FALSE(IniSettingsStore(path, "Missing").load().has_value());
  auto loaded = IniSettingsStore(path, "Preferences").load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->count("B"), 0u);
  EXPECT_EQ(loaded->count("C"), 0u);
  EXPECT_EQ(loaded->at("D"), SettingValue(int32_t{7}));
  EXPECT_EQ(loaded->count("A"), 0u);
}

}  // namespace
