#pragma once

#include "core/Configuration.h"
#include "core/Messages.h"
#include "engine/MyVideo.h"
#include "platform/fakes/FakeEventLoop.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"
#include "ui/MainWindowView.h"
#include "ui/QueueListView.h"
#include "ui/TFormMain.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The window as tests see it: a plain row model and recorded requests.
class RecordingView : public MainWindowView {
 public:
  QueueListView& queueList() override { return list; }
  bool placeholderVisible() const override { return placeholder; }
  void setPlaceholderVisible(bool visible) override { placeholder = visible; }
  void setDeleteEnabled(bool enabled) override { deleteEnabled = enabled; }
  std::string saveToText() const override { return saveTo; }
  void setSaveToText(const std::string& text) override { saveTo = text; }
  int clientHeight() const override { return height; }
  void setClientHeight(int h) override { height = h; }
  bool advancedVisible() const override { return advanced; }
  void setAdvancedVisible(bool visible) override {
    advanced = visible;
    height = visible ? 432 : advancedLabelBottom() + 10;
  }
  int advancedLabelBottom() const override { return 298 + 13; }
  void setAdvancedLabelUnderlined(bool u) override { underlined = u; }
  std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const std::string& filter) override {
    dialogs.push_back(title + " " + filter);
    return chosenFiles;
  }
  void showAlert(const std::string& caption, const std::string& text, int delay) override {
    alerts.push_back(caption + "|" + text + "|" + std::to_string(delay));
  }
  void setAlertCloseDelay(int delay) override { alertDelay = delay; }
  void activate() override {}
  void closeWindow() override { closed = true; }
  void showSettingsDialog() override {}
  void showAboutDialog() override {}
  void showHelp(const std::string& page) override { helpPages.push_back(page); }
  bool ask(const std::string& text, const std::string& yes, const std::string& no) override {
    questions.push_back(text + " [" + yes + "/" + no + "]");
    if (onAsk) onAsk();
    return answer;
  }
  // Recorded with a "*" after the default answer.
  bool askYesByDefault(const std::string& text, const std::string& yes, const std::string& no) override {
    return ask(text, yes + "*", no);
  }
  void showDetails(const std::string& title, const std::string& text) override {
    details.push_back(title + "\n" + text);
  }
  std::optional<std::string> askText(const std::string& title, const std::string&) override {
    questions.push_back(title + " [text]");
    return typed;
  }
  void setStatusLine(const std::string& text) override { statusLine = text; }
  void setWindowCaption(const std::string& text) override { caption = text; }
  bool windowActive() const override { return active; }

  QueueListModel list;
  bool placeholder = false;
  std::optional<std::string> typed;  // what askText answers
  bool deleteEnabled = false;
  std::string saveTo;
  int height = 432;
  bool advanced = true;
  bool underlined = false;
  bool closed = false;
  int alertDelay = -1;
  std::vector<std::string> dialogs;
  std::vector<std::string> helpPages;
  std::vector<std::string> alerts;
  std::optional<std::vector<std::string>> chosenFiles;
  std::vector<std::string> questions;
  bool answer = false;
  // Runs while a question is open, before it is answered.
  std::function<void()> onAsk;
  std::vector<std::string> details;
  std::string statusLine;
  std::string caption = "Norvale";
  bool active = true;
};

// A converter stand-in run through sh: it prints ffmpeg-like progress and
// copies the input. A source named "*slow*" hangs, "*fail*" fails, and
// "*gate*" stops halfway until a file named like the source plus ".go" exists.
inline const char* kTestProfiles =
    "# profiles for the window tests\n"
    "Test|Fake|mp4|V|A|1|*1x1|16:9|sh|-c 'case \"$1\" in *slow*) exec sleep 30;; *fail*) echo \"Invalid data found "
    "when processing input\"; exit 1;; esac; printf \"  Duration: 00:00:10.00, start\\n\"; printf \"frame= 1 "
    "time=00:00:05.00 bitrate\\r\"; case \"$1\" in *gate*) while [ ! -e \"$1.go\" ]; do sleep 0.02; done;; esac; "
    "cp \"$1\" \"$2\"' sh @INPUT@ @OUTPUT@|\n"
    // Says it makes H.264 (words the stand-in ignores), so a size limit applies.
    "Test|Sized|mp4|H.264|A|1|*1x1||sh|-c 'cp \"$1\" \"$2\"' sh @INPUT@ @OUTPUT@ -c:v libx264 -f mp4|\n"
    // The real converter, for what only real media shows (a preview).
    "Test|Real|mp4|H.264|AAC|1|*320x180||ffmpeg|-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -vf "
    "\"@VIDEOFILTERS@\" -c:v libx264 -preset ultrafast -c:a aac -f mp4 file:@OUTPUT@|\n"
    "Empty|Nothing|\n";

// A main window with a hand-pumped loop, run in a folder of its own that
// holds the test profiles.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::MakeTempDir("form");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing_support::WriteFile(dir + "profiles.txt", kTestProfiles);
    platform::SetMessageBoxes(&boxes);
  }

  void TearDown() override {
    form.reset();
    platform::SetMessageBoxes(nullptr);
    Config().prefs.debugMask = 0;
  }

  // Builds the window; InitHandler runs at the first pump.
  void Create(int maxThreads = 2, bool savePreferences = true) {
    TFormMain::Options options;
    options.savePreferences = savePreferences;
    options.args = args;
    // The stand-in converter copies text files, which no probe reads as media.
    options.probe = std::shared_ptr<platform::MediaProbe>();
    options.session = session;
    options.keepQueue = keepQueue;
    options.files = files;
    options.queueScope = queueScope;
    form = std::make_unique<TFormMain>(loop, view, options);
    Preferences& p = Config().prefs;
    p.SaveTo = dir + "out/";
    p.MaxThreads = maxThreads;
    p.OverwriteOutputFile = false;
    loop.setReceiver([this](platform::Message& m) { form->Dispatch(m); });
  }

  void Init(int maxThreads = 2) {
    Create(maxThreads);
    loop.deliverAll();
  }

  // A source file in the test folder.
  std::string Source(const std::string& name, const std::string& content = "video") {
    return testing_support::WriteFile(dir + name, content);
  }

  // Pumps messages and dispatcher ticks until done() holds (at most 30 s).
  void PumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
      loop.deliverAll();
      loop.fireTimers();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loop.deliverAll();
  }

  int RowOf(const std::string& caption) const {
    for (int r = 0; r < view.list.rowCount(); ++r)
      if (view.list.caption(r) == caption) return r;
    return -1;
  }
  std::string Status(int row) const { return view.list.subText(row, 2); }
  std::string Progress(int row) const { return view.list.subText(row, 1); }

  // The file arguments the window is started with.
  std::vector<std::string> args;
  std::string dir;
  platform::FakeEventLoop loop;
  RecordingView view;
  platform::RecordingMessageBoxes boxes;
  std::shared_ptr<platform::RecordingDesktopSession> session = std::make_shared<platform::RecordingDesktopSession>();
  // Whether the window keeps and offers the saved queue.
  bool keepQueue = false;
  // Where the saved queue is written; unset, the real file system.
  platform::FileSystem* files = nullptr;
  std::string queueScope;
  std::unique_ptr<TFormMain> form;
};
