/*
 * Drives TFormSettings, the settings dialog's logic, through a recording view whose plain fields
 * stand in for both the widgets and the user. The tests check the global Config() preferences and
 * what a fresh Configuration reads back from the settings file. Each test runs in the same order:
 * FormShow loads the preferences into the view, the test edits the view's fields, and
 * ButtonOKClick, or no handler at all for a plain close, decides what reaches memory and the file.
 * SetUp deletes the settings folder and resets the shared preferences, so each test starts with no
 * file and known values.
 */
#include "core/Configuration.h"
#include "core/SysUtils.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/TFormSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The widgets as plain fields: what the logic put there, what the "user" changed.
struct RecordingSettingsView : SettingsView {
  // The -1 starting values mark a control no setter has written yet, so a missing call shows up as
  // a failed comparison.
  int minThreads = -1, maxThreads = -1, threadsValue = -1;
  std::string saveToText, saveOriginalToText;
  bool saveOriginalToEnabled = true, saveOriginalChecked = false, overwriteChecked = false;
  int qualityIndex = -1;
  bool adminMemoVisible = false;
  // These are counters rather than flags, so a test can tell one call from several.
  int generalPageShown = 0, closed = 0;

  void setThreadBounds(int minimum, int maximum) override {
    minThreads = minimum;
    maxThreads = maximum;
  }
  void setThreads(int value) override { threadsValue = value; }
  // Each getter returns the field its setter wrote, so a test "types" by assigning the field
  // between FormShow and ButtonOKClick.
  int threads() const override { return threadsValue; }
  void setSaveTo(const std::string& folder) override { saveToText = folder; }
  std::string saveTo() const override { return saveToText; }
  void setSaveOriginalTo(const std::string& folder) override { saveOriginalToText = folder; }
  void setSaveOriginalToEnabled(bool enabled) override { saveOriginalToEnabled = enabled; }
  void setSaveOriginal(bool checked) override { saveOriginalChecked = checked; }
  bool saveOriginal() const override { return saveOriginalChecked; }
  void setOverwrite(bool checked) override { overwriteChecked = checked; }
  bool overwrite() const override { return overwriteChecked; }
  void selectQuality(int index) override { qualityIndex = index; }
  void setAdminMemoVisible(bool visible) override { adminMemoVisible = visible; }
  void showGeneralPage() override { ++generalPageShown; }
  void closeDialog() override { ++closed; }
};

std::string Videos() { return testing_support::TempHome() + "/Videos/"; }

// What the next start would load from the settings file.
std::unique_ptr<Configuration> Stored() {
  auto c = std::make_unique<Configuration>();
  c->LoadFromRegistry();
  return c;
}

class DialogSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deleting the whole folder, not just the file, also clears a directory that an earlier test
    // created where the file belongs.
    std::filesystem::remove_all(std::filesystem::path(Configuration::SettingsPath()).parent_path());
    Preferences& p = prefs();
    p.SaveTo = Videos();
    p.SaveOriginalTo = Videos() + "OriginalVideos/";
    p.SaveOriginal = false;
    p.MaxThreads = 4;
    p.OverwriteOutputFile = true;
    p.DownloadVideoQuality = 4;
  }
  // Config() is one object shared by every test, so SetUp must set each value the tests rely on.
  static Preferences& prefs() { return Config().prefs; }

  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes installBoxes{&boxes};
  RecordingSettingsView view;
  // It is declared after view because members are initialised in declaration order and the form is
  // built on the view.
  TFormSettings form{view};
};

TEST_F(DialogSettings, ShowLoadsEveryControl) {
  prefs().SaveTo = "/srv/out/";
  prefs().SaveOriginalTo = "/srv/originals/";
  prefs().SaveOriginal = true;
  prefs().OverwriteOutputFile = false;
  form.FormShow();

  EXPECT_EQ(view.minThreads, 1);
  EXPECT_EQ(view.maxThreads, 10);
  EXPECT_EQ(view.threadsValue, 4);
  EXPECT_EQ(view.saveToText, "/srv/out/");
  EXPECT_EQ(view.saveOriginalToText, "/srv/originals/");
  EXPECT_TRUE(view.saveOriginalChecked);
  EXPECT_TRUE(view.saveOriginalToEnabled);
  EXPECT_FALSE(view.overwriteChecked);
  EXPECT_EQ(view.qualityIndex, 4);
  EXPECT_EQ(view.adminMemoVisible, !IsAdmin());
  EXPECT_EQ(view.generalPageShown, 1);
  EXPECT_EQ(view.closed, 0);
  // After showing, no lock on the preferences is left held.
  EXPECT_EQ(Config().prefsLockedBy(), "No-one");
}

TEST_F(DialogSettings, OutOfRangeThreadsAreStoredAsDefaultsAndAQualityIsNeverMended) {
  struct Case {
    int maxThreads, quality;
    int shownThreads, shownQuality;
  };
  // MaxThreads 0, 11 and -3 fall outside 1..10 and are shown and stored as DefaultMaxThreads(),
  // while 1, 10 and 7 stay as they are. Quality 5, -1 and 100 only select index 0 in the view, and
  // the file keeps 5, -1 or 100.
  const Case cases[] = {
      {0, 5, DefaultMaxThreads(), 0},
      {11, -1, DefaultMaxThreads(), 0},
      {-3, 100, DefaultMaxThreads(), 0},
      {1, 0, 1, 0},
      {10, 4, 10, 4},
      {7, 2, 7, 2},
  };
  // One form, view and settings file serve every case, and each OK rewrites the file, so Stored()
  // reads back the case just run.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MaxThreads " << c.maxThreads << ", quality " << c.quality);
    prefs().MaxThreads = c.maxThreads;
    prefs().DownloadVideoQuality = c.quality;
    form.FormShow();
    EXPECT_EQ(view.threadsValue, c.shownThreads);
    EXPECT_EQ(view.qualityIndex, c.shownQuality);
    // Mended in memory at once; the file gets it with the OK.
    EXPECT_EQ(prefs().MaxThreads, c.shownThreads);
    form.ButtonOKClick();
    auto stored = Stored();
    EXPECT_EQ(stored->prefs.MaxThreads, c.shownThreads);
    // The quality choice is hidden: whatever the file held, it still holds.
    EXPECT_EQ(stored->prefs.DownloadVideoQuality, c.quality);
  }
}

TEST_F(DialogSettings, OkStoresTheEditsAndSavesThemWithATrailingSeparator) {
  form.FormShow();
  view.threadsValue = 7;
  view.overwriteChecked = false;
  view.saveToText = "/data/converted";  // typed without the separator
  // OK reads threads(), overwrite() and saveTo() back from the view and stores them with the
  // separator appended, so "/data/converted" becomes "/data/converted/".
  form.ButtonOKClick();

  EXPECT_EQ(view.closed, 1);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Config().prefsLockedBy(), "No-one");
  EXPECT_EQ(prefs().SaveTo, "/data/converted/");
  EXPECT_EQ(prefs().MaxThreads, 7);

  auto stored = Stored();
  EXPECT_EQ(stored->prefs.SaveTo, "/data/converted/");
  EXPECT_FALSE(stored->prefs.OverwriteOutputFile);
  EXPECT_EQ(stored->prefs.MaxThreads, 7);
  // The raw file holds the folder in double quotes, which a fresh load strips again.
  EXPECT_NE(testing_support::ReadFile(Configuration::SettingsPath()).find("SaveTo=\"/data/converted/\""),
            std::string::npos);
}

TEST_F(DialogSettings, HiddenControlsKeepTheirStoredValuesOnOk) {
  // As an older build left them in the file.
  prefs().SaveOriginal = true;
  prefs().SaveOriginalTo = "/srv/originals/";
  prefs().DownloadVideoQuality = 2;
  // Writing the file first makes it hold the hidden values, so the later OK is checked against
  // what is already stored.
  ASSERT_TRUE(Config().SaveToRegistry());
  form.FormShow();
  EXPECT_TRUE(view.saveOriginalChecked);
  EXPECT_EQ(view.saveOriginalToText, "/srv/originals/");
  EXPECT_EQ(view.qualityIndex, 2);

  // Whatever the hidden controls come to hold, OK does not store it.
  view.saveOriginalChecked = false;
  // The test unticks the box and then fires its click handler, which disables the originals folder
  // field.
  form.CheckSaveOriginalClick();
  EXPECT_FALSE(view.saveOriginalToEnabled);
  view.saveOriginalToText = "/elsewhere/";
  view.qualityIndex = 0;
  view.threadsValue = 3;
  // Only the visible threads edit (3) reaches the file, while SaveOriginal, SaveOriginalTo and the
  // quality keep the values written at the start.
  form.ButtonOKClick();

  auto stored = Stored();
  EXPECT_EQ(stored->prefs.MaxThreads, 3);
  EXPECT_TRUE(stored->prefs.SaveOriginal);
  EXPECT_EQ(stored->prefs.SaveOriginalTo, "/srv/originals/");
  EXPECT_EQ(stored->prefs.DownloadVideoQuality, 2);
}

TEST_F(DialogSettings, ClosingWithoutOkDiscardsTheEdits) {
  form.FormShow();
  view.saveToText = "/abandoned/";
  view.threadsValue = 9;
  view.overwriteChecked = false;
  // The user closes the window: no handler runs. The next showing reloads.
  form.FormShow();
  // The second FormShow read the in-memory preferences again and overwrote the abandoned edits in
  // the view.
  EXPECT_EQ(view.saveToText, Videos());
  EXPECT_EQ(view.threadsValue, 4);
  EXPECT_TRUE(view.overwriteChecked);
  EXPECT_EQ(prefs().SaveTo, Videos());
  // SetUp deleted the file and no OK ran, so nothing has written it.
  EXPECT_FALSE(std::filesystem::exists(Configuration::SettingsPath()));
}

TEST_F(DialogSettings, SettingsThatCannotBeSavedAreReported) {
  // A folder where the file belongs: no user, not even root, can write it.
  std::filesystem::create_directories(Configuration::SettingsPath());
  form.FormShow();
  view.threadsValue = 2;
  // The save then fails with the system's "Is a directory" error, which the warning box quotes
  // along with the file path.
  form.ButtonOKClick();

  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
  EXPECT_EQ(boxes.boxes[0].caption, "Norvale Warning");
  EXPECT_NE(boxes.boxes[0].text.find(Configuration::SettingsPath()), std::string::npos);
  EXPECT_NE(boxes.boxes[0].text.find("Is a directory"), std::string::npos) << boxes.boxes[0].text;
  // A failed save still closes the dialog and leaves the preferences lock released.
  EXPECT_EQ(view.closed, 1);
  EXPECT_EQ(prefs().MaxThreads, 2);  // still used for this run
  EXPECT_EQ(Config().prefsLockedBy(), "No-one");
}

}  // namespace
