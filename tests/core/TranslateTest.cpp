#include "core/Translate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct ArgCase {
  const char* text;
  std::initializer_list<std::string_view> values;
  const char* expected;
};

// Translations move the markers; values are put in once and never read as
// markers themselves, and a marker without a value stays visible.
TEST(TranslateTest, ArgFillsNumberedMarkersOnce) {
  const ArgCase cases[] = {
      {"%1 of %2 done", {"3", "5"}, "3 of 5 done"},
      {"%2 von %1", {"a", "b"}, "b von a"},
      {"Could not open %1", {"/films/100%2 %1.avi"}, "Could not open /films/100%2 %1.avi"},
      {"50% of %1", {"x"}, "50% of x"},
      {"%1 and %3", {"a"}, "a and %3"},
      {"ends in %", {"a"}, "ends in %"},
  };
  for (const ArgCase& c : cases) EXPECT_EQ(Arg(c.text, c.values), c.expected) << c.text;
}

// Without a translator, or for a text it does not know, the English text
// shows; the context keeps equal texts of different places apart.
TEST(TranslateTest, TranslatesThroughTheInstalledHookAndFallsBackToEnglish) {
  EXPECT_EQ(Tr("MainWindow", "Help"), "Help");
  {
    const std::map<std::pair<std::string, std::string>, std::string> german = {{{"MainWindow", "Help"}, "Hilfe"}};
    TranslatorScope scope([&german](const char* context, const char* source) {
      auto it = german.find({context, source});
      return it == german.end() ? std::string() : it->second;
    });
    EXPECT_EQ(Tr("MainWindow", "Help"), "Hilfe");
    EXPECT_EQ(Tr("Usage", "Help"), "Help");
    EXPECT_EQ(TrText("MainWindow", std::string("About")), "About");
    EXPECT_EQ(TrText("MainWindow", std::string()), "");
  }
  EXPECT_EQ(Tr("MainWindow", "Help"), "Help");
}

}  // namespace
