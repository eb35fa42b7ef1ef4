// The real program's help and messages in the user's language, chosen from
// the environment as gettext does: LANGUAGE first, then LC_ALL, LC_MESSAGES
// and LANG.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;

// Runs the program with exactly the locale variables given (the others
// unset); the test's own are put back afterwards.
ProgramResult Norvale(const std::map<std::string, std::optional<std::string>>& locale, std::vector<std::string> args) {
  auto value = [&](const char* name) {
    auto it = locale.find(name);
    return it != locale.end() && it->second ? it->second->c_str() : nullptr;
  };
  testing_support::ScopedEnv language("LANGUAGE", value("LANGUAGE"));
  testing_support::ScopedEnv all("LC_ALL", value("LC_ALL"));
  testing_support::ScopedEnv messages("LC_MESSAGES", value("LC_MESSAGES"));
  testing_support::ScopedEnv lang("LANG", value("LANG"));
  args.insert(args.begin(), NORVALE_PROGRAM);
  return RunProgram(args);
}

std::set<std::string> Options(const std::string& help) {
  static const std::regex option("--[a-z][a-z-]*");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::map<std::string, std::optional<std::string>> kEnglish = {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}};

struct Language {
  const char* code;
  std::vector<const char*> words;  // a few texts only a translation has
};

const Language kLanguages[] = {
    {"de", {"Aufruf: norvale --headless [OPTIONEN] DATEI...", "  --device TEXT         Gerätemodell", "Rückgabewert"}},
    {"fr",
     {"norvale --headless [OPTIONS] FICHIER...", "  --device TEXTE        modèle de l'appareil", "Code de sortie"}},
};

// Every option of the English help is in each translation, and no line of
// the English help is left untranslated (a new option needs its line
// translated: run the update_translations target and fill in the .ts files).
TEST(TranslatedHelpTest, ListsEveryOptionInTheUsersLanguage) {
  ProgramResult english = Norvale(kEnglish, {"--help"});
  ASSERT_EQ(english.exitCode, 0) << english.output;
  std::set<std::string> options = Options(english.output);
  ASSERT_TRUE(options.count("--manufacturer") && options.count("--list-devices")) << english.output;
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    ProgramResult translated = Norvale({{"LANGUAGE", language.code}, {"LANG", "C.UTF-8"}}, {"--help"});
    ASSERT_EQ(translated.exitCode, 0) << translated.output;
    EXPECT_EQ(Options(translated.output), options) << translated.output;
    for (const char* words : language.words) {
      EXPECT_NE(translated.output.find(words), std::string::npos) << words << "\n" << translated.output;
    }
    std::set<std::string> translatedLines;
    for (const std::string& line : Lines(translated.output)) translatedLines.insert(line);
    for (const std::string& line : Lines(english.output)) {
      bool languageFree = line.empty() || line == "  --help, --version";
      if (!languageFree) {
        EXPECT_FALSE(translatedLines.count(line)) << "untranslated: " << line;
      }
    }
  }
}

// The language is found where gettext would look, a first language without
// a translation gives way to the next, and English needs no translation.
TEST(TranslatedHelpTest, TakesTheLanguageFromTheLocaleAsGettextDoes) {
  struct Case {
    std::map<std::string, std::optional<std::string>> locale;
    const char* firstWord;
  };
  const Case cases[] = {
      {{{"LANGUAGE", "de"}}, "Aufruf:"},
      {{{"LANGUAGE", "de_AT"}, {"LANG", "fr_FR.UTF-8"}}, "Aufruf:"},
      {{{"LANGUAGE", "sv:fr"}, {"LANG", "de_DE.UTF-8"}}, "Usage\u00a0:"},
      {{{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "Usage\u00a0:"},
      {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "Aufruf:"},
      {{{"LANG", "fr_CA.UTF-8"}}, "Usage\u00a0:"},
      {{{"LANGUAGE", "en"}, {"LANG", "de_DE.UTF-8"}}, "Usage: "},
      {{{"LANG", "C"}}, "Usage: "},
  };
  for (const Case& c : cases) {
    ProgramResult r = Norvale(c.locale, {"--help"});
    std::string trace;
    for (const auto& [name, value] : c.locale) trace += name + "=" + value.value_or("") + " ";
    EXPECT_EQ(r.output.rfind(c.firstWord, 0), 0u) << trace << "\n" << r.output;
  }
}

// A usage error and its hint come in the user's language too; the option
// named stays as typed.
TEST(TranslatedHelpTest, SaysUsageErrorsInTheUsersLanguage) {
  ProgramResult german = Norvale({{"LANGUAGE", "de"}}, {"--headless", "--jobs", "0", "clip.avi"});
  EXPECT_EQ(german.exitCode, 2);
  EXPECT_EQ(german.output,
            "norvale: --jobs nimmt eine Zahl von 1 bis 10, nicht „0“\nMehr dazu mit »norvale --help«.\n");
  ProgramResult french = Norvale({{"LANGUAGE", "fr"}}, {"--headless", "--frobnicate"});
  EXPECT_EQ(french.exitCode, 2);
  EXPECT_NE(french.output.find("option inconnue --frobnicate"), std::string::npos) << french.output;
}

}  // namespace
