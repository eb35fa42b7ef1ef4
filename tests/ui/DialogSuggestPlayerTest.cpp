/*
 * Tests SuggestPlayerCheck and TFormSuggestPlayer, which take a file type numbered by extId and
 * ask the desktop shell for that MIME type's default player. Depending on the answer they show a
 * modal suggestion with matching wording, then store and save the "do not show again" tick as that
 * type's flag. A recording view stands in for the dialog and the user, a recording lock counts
 * takes and releases, and RecordingShell answers lookups from its defaults map and lists what was
 * asked. SetUp removes the settings folder and turns every flag on. StartCase repeats that for
 * each table row, because the rows share one fixture.
 */
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/SuggestPlayerCheck.h"
#include "ui/dialogs/TFormSuggestPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records what the dialog showed; "the user" ticks the box while it is open
// when tickOnShow is set.
struct RecordingSuggestView : SuggestPlayerView {
  std::string caption, subCaption, description, webLabel;
  bool dontDisplay = false;
  bool tickOnShow = false;
  // With throwOnShow set, showModal throws after counting the showing, which acts as a showing
  // that fails.
  bool throwOnShow = false;
  int shown = 0, closed = 0;

  void setCaption(const std::string& text) override { caption = text; }
  void setSubCaption(const std::string& text) override { subCaption = text; }
  void setDescription(const std::string& text) override { description = text; }
  void setWebLabel(const std::string& text) override { webLabel = text; }
  bool dontDisplayChecked() const override { return dontDisplay; }
  // The tick is set before the throw, so a failed showing still leaves the box ticked, which the
  // third test relies on.
  void showModal() override {
    ++shown;
    if (tickOnShow) dontDisplay = true;
    if (throwOnShow) throw std::runtime_error("no display");
  }
  void closeDialog() override { ++closed; }
};

// The window's suggestion lock: counts takes and releases and whether the
// dialog was shown while it was held.
struct RecordingLocks : SuggestLocking {
  // held is the current depth and must be back to 0 after each run, while taken counts every take
  // and is never decremented.
  int held = 0, taken = 0;
  bool LockSuggest(const char* file, int line) override {
    // Every take must name its call site: a non-empty file and a positive line.
    EXPECT_STRNE(file, "");
    EXPECT_GT(line, 0);
    ++held;
    ++taken;
    return true;
  }
  bool UnlockSuggest(const char*, int) override {
    --held;
    return true;
  }
};

std::unique_ptr<Configuration> Stored() {
  auto c = std::make_unique<Configuration>();
  c->LoadFromRegistry();
  return c;
}

class DialogSuggestPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(std::filesystem::path(Configuration::SettingsPath()).parent_path());
    Preferences& p = Config().prefs;
    p.debugMask = 0;
    p.SuggestPlayerMP4 = p.SuggestPlayerFLV = p.SuggestPlayer3GP = true;
  }
  // The trace test turns logging on and Config() outlives each test, so the mask is cleared here
  // even when a test stops early.
  void TearDown() override { Config().prefs.debugMask = 0; }

  // A new SuggestPlayerCheck is built for each call over the same lock and form, so only the view,
  // shell, lock counters and preferences carry state between runs.
  void Run(int extId) { SuggestPlayerCheck(locks, form).run(extId); }
  // A fresh start for each case of a table: no settings file, every flag
  // on, nothing asked, shown or locked yet.
  void StartCase() {
    // SetUp runs again for each row, which deletes the file and switches every flag back on.
    SetUp();
    shell.asked.clear();
    shell.defaults.clear();
    shell.failQueries = false;
    // The view is reset in place by assignment, which keeps the same object the form was built on.
    view = RecordingSuggestView{};
    // held is not reset, because it must already be back to 0 from the previous row.
    locks.taken = 0;
  }

  platform::RecordingShell shell;
  platform::ScopedShell installShell{&shell};
  RecordingLocks locks;
  RecordingSuggestView view;
  TFormSuggestPlayer form{view};
};

// Each answer of the desktop gets its wording, for the type asked about, and
// the dialog's tick is stored (and saved, even when it did not change).
TEST_F(DialogSuggestPlayer, EachAnswerGetsItsWordingAndTheTickIsStored) {
  struct Case {
    const char* name;
    int extId;
    const char* mime;    // the type asked about
    const char* player;  // the desktop's default application, "" for none
    bool tick;           // the user ticks "do not show again"
    const char* caption;
    const char* subCaption;
    const char* description;
    const char* webLabel;
    bool storedMP4, storedFLV, stored3GP;  // the flags in the file afterwards
  };
  constexpr const char* kFirstCaption = "You need a video player";
  constexpr const char* kSecondCaption = "Do you want to try a new, free video player?";
  constexpr const char* kSecondSubCaption =
      "Your current video player can probably play the file you downloaded, but ...";
  // extId 1 asks about video/mp4 and names .MP4, 2 asks about video/x-flv and .FLV, and 3 asks
  // about video/3gpp and .3GP. An empty answer gives the first wording and any other desktop entry
  // gives the second. Only a ticked row turns its own flag off, yet the file is written for every
  // row.
  const Case cases[] = {
      {"no player", 1, "video/mp4", "", true, kFirstCaption, "You downloaded a file it seems like you cannot play.",
       "You have just downloaded a file in .MP4 format, and it seems like you do not have a player on your system that "
       "can play this type of file. We have a player that can play almost all movie and audio formats, including .MP4 "
       "- it's called Orvex. Orvex is 100% free.",
       "Click here to download Orvex to be able to play your .MP4 file", false, true, true},
      {"another player", 3, "video/3gpp", "vlc.desktop", false, kSecondCaption, kSecondSubCaption,
       "You have just downloaded a file in .3GP format, and it seems like you already have a player that can play "
       "it.We also have a player that can play almost all movie and audio formats, including .3GP - it's called "
       "Orvex. Orvex is 100% free and you are welcome to try it.",
       "Click here to download Orvex to play your .3GP file", true, true, true},
      // Only "Orvex" with its capital is Orvex itself.
      {"orvex in small letters", 2, "video/x-flv", "orvex.desktop", false, kSecondCaption, kSecondSubCaption,
       "You have just downloaded a file in .FLV format, and it seems like you already have a player that can play "
       "it.We also have a player that can play almost all movie and audio formats, including .FLV - it's called "
       "Orvex. Orvex is 100% free and you are welcome to try it.",
       "Click here to download Orvex to play your .FLV file", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    shell.defaults[c.mime] = c.player;
    view.tickOnShow = c.tick;

    Run(c.extId);
    EXPECT_EQ(shell.asked, std::vector<std::string>{c.mime});
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(view.caption, c.caption);
    EXPECT_EQ(view.subCaption, c.subCaption);
    EXPECT_EQ(view.description, c.description);
    EXPECT_EQ(view.webLabel, c.webLabel);
    EXPECT_EQ(locks.taken, 1);
    EXPECT_EQ(locks.held, 0);
    ASSERT_TRUE(std::filesystem::exists(Configuration::SettingsPath()));
    EXPECT_EQ(Config().prefs.SuggestPlayerMP4, c.storedMP4);
    EXPECT_EQ(Config().prefs.SuggestPlayerFLV, c.storedFLV);
    EXPECT_EQ(Config().prefs.SuggestPlayer3GP, c.stored3GP);
    auto stored = Stored();
    EXPECT_EQ(stored->prefs.SuggestPlayerMP4, c.storedMP4);
    EXPECT_EQ(stored->prefs.SuggestPlayerFLV, c.storedFLV);
    EXPECT_EQ(stored->prefs.SuggestPlayer3GP, c.stored3GP);
  }
}

TEST_F(DialogSuggestPlayer, NothingIsShownOrStoredWithoutAnAnswer) {
  struct Case {
    const char* name;
    int extId;
    const char* mime;     // the type asked about, if any
    const char* player;   // the desktop's answer; nullptr: the lookup fails
    bool declinedBefore;  // the flag was stored as false in an earlier run
  };
  // A desktop entry for the suggested player itself, a failed lookup, a flag already off and ids
  // outside 1..3 all end without a showing. Only the first two rows reach the shell, and every row
  // still takes and releases the lock once.
  const Case cases[] = {
      {"Orvex plays it", 2, "video/x-flv", "com.tarnwick.Orvex.desktop", false},
      {"lookup failed", 1, "video/mp4", nullptr, false},
      {"declined before", 1, nullptr, "", true},
      {"id 0", 0, nullptr, "", false},
      {"id 4", 4, nullptr, "", false},
      {"id -1", -1, nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    shell.failQueries = c.player == nullptr;
    // Both types get the same answer, so the row works whichever of 1 or 2 it asks about.
    if (c.player) shell.defaults["video/x-flv"] = shell.defaults["video/mp4"] = c.player;
    // The decline is set in memory only, which is where the check finds it, and no file exists to
    // hold it.
    Config().prefs.SuggestPlayerMP4 = !c.declinedBefore;

    Run(c.extId);
    EXPECT_EQ(view.shown, 0);
    // A type already declined is not looked up at all, and ids with no type ask nothing.
    EXPECT_EQ(shell.asked, c.mime ? std::vector<std::string>{c.mime} : std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(Configuration::SettingsPath()));
    EXPECT_EQ(Config().prefs.SuggestPlayerMP4, !c.declinedBefore);
    EXPECT_TRUE(Config().prefs.SuggestPlayerFLV);
    EXPECT_EQ(locks.taken, 1);
    EXPECT_EQ(locks.held, 0);
  }
}

TEST_F(DialogSuggestPlayer, TheTickStaysForTheNextTypeAndAFailedShowStillAnswers) {
  view.tickOnShow = true;
  // No default is registered for any type here, so both runs get the first wording, and the ticked
  // first run turns the MP4 flag off.
  Run(1);
  view.tickOnShow = false;
  view.throwOnShow = true;  // the box stays ticked from the first showing
  // showModal throws, yet run() returns normally here with the lock released, and the box that is
  // still ticked stores the FLV flag as off. 3GP is never asked about and stays on.
  Run(2);
  EXPECT_EQ(view.shown, 2);
  EXPECT_EQ(view.webLabel, "Click here to download Orvex to be able to play your .FLV file");
  EXPECT_EQ(locks.held, 0);
  auto stored = Stored();
  EXPECT_FALSE(stored->prefs.SuggestPlayerMP4);
  EXPECT_FALSE(stored->prefs.SuggestPlayerFLV);
  EXPECT_TRUE(stored->prefs.SuggestPlayer3GP);
}

TEST_F(DialogSuggestPlayer, TraceNamesTheRegisteredPlayer) {
  // The folder must exist and the old log must be gone, so the checks below see only this run's
  // lines.
  std::filesystem::create_directories(Config().prefs.debugLogFolder);
  std::filesystem::remove(Config().prefs.debugLogFile);
  Config().prefs.debugMask = LOG_GENERAL;
  shell.defaults["video/mp4"] = "mpv.desktop";
  Run(1);
  Config().prefs.debugMask = 0;
  std::string log = testing_support::ReadFile(Config().prefs.debugLogFile);
  for (const char* line : {"TFormMain::MessageHandler_CheckSuggestPlayer: BEGIN\n",
                           "TFormMain::MessageHandler_CheckSuggestPlayer: ext_id [1]\n",
                           "TFormMain::MessageHandler_CheckSuggestPlayer: Current player registered [mpv.desktop]\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// This runs the form without SuggestPlayerCheck. With the box ticked beforehand, ShowOtherPlayer
// returns false and its label turns ".mkv" into ".MKV", and ButtonOKClick closes the view once.
TEST(DialogSuggestPlayerForm, ExtensionIsShownInCapitals) {
  RecordingSuggestView view;
  TFormSuggestPlayer form(view);
  view.dontDisplay = true;
  EXPECT_FALSE(form.ShowOtherPlayer(".mkv"));
  EXPECT_EQ(view.webLabel, "Click here to download Orvex to play your .MKV file");
  form.ButtonOKClick();
  EXPECT_EQ(view.closed, 1);
}

}  // namespace
