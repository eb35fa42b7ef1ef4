/*
 * Tests the About box's logic through a recording view and recorded message boxes. They cover the
 * hidden NVLOG key sequence that turns the debug log on and off, when that sequence restarts, the
 * title and version lines, and the HTML list built from the converter's version output. Further
 * tests parse that output and probe programs that fail or are missing. Config() is shared by the
 * whole process, so the fixture zeroes the debug mask before and after each test.
 */
#include "BuildInfo.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/ConverterVersion.h"
#include "ui/dialogs/Keys.h"
#include "ui/dialogs/Links.h"
#include "ui/dialogs/TFormAbout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Keeps the last texts the form set and counts list updates and closings, so the tests can read
// back what the form did.
struct RecordingAboutView : AboutView {
  std::string title, versionLine;
  std::vector<std::string> lines;
  int listSet = 0, closed = 0;

  void setTitle(const std::string& text) override { title = text; }
  void setVersionLine(const std::string& text) override { versionLine = text; }
  void setListLines(const std::vector<std::string>& l) override {
    lines = l;
    ++listSet;
  }
  void closeDialog() override { ++closed; }
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// Collects each href value in order, e.g. <a href="x"> yields x; each search resumes just past the
// previous opening.
std::vector<std::string> Hrefs(const std::string& html) {
  std::vector<std::string> hrefs;
  const std::string open = "href=\"";
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
    at += open.size();
    hrefs.push_back(html.substr(at, html.find('"', at) - at));
  }
  return hrefs;
}

class DialogAbout : public ::testing::Test {
 protected:
  // The debug mask is process-wide, so it is cleared on both sides and one test's switching cannot
  // reach another.
  void SetUp() override { Config().prefs.debugMask = 0; }
  void TearDown() override { Config().prefs.debugMask = 0; }

  // Types a script: letters and digits as themselves, '\x1b' Escape, '?' a
  // key without a name, '#' the box being shown again.
  void Type(const std::string& script) {
    // Showing the box with '#' resets the sequence, as a real reopening would.
    for (char c : script) {
      if (c == '#')
        form.FormShow();
      else if (c == '?')
        form.FormKeyDown(keys::Other);
      else if (c == '\x1b')
        form.FormKeyDown(keys::Escape);
      else
        form.FormKeyDown(c);
    }
  }

  platform::RecordingMessageBoxes boxes;
  // Declared after boxes, so it is built after the recorder it installs and destroyed before it.
  platform::ScopedMessageBoxes installBoxes{&boxes};
  RecordingAboutView view;
  // Declared after view, so the view already exists when the form is built with it.
  TFormAbout form{view};
};

TEST_F(DialogAbout, KeySequenceSwitchesTheDebugLog) {
  struct Case {
    const char* script;
    uint32_t mask;
    size_t notices;
  };
  // Each script starts from a fresh showing with the log off; mask is where the log ends up and
  // notices is how many message boxes appeared. A wrong key drops back to the start without
  // counting as a new first key, which is why "NNVLOG" and "NVLOOG" fail while "GONVLOG" works.
  const Case cases[] = {
      {"NVLOG", 0xFFFFFFFF, 1},
      {"NVLOGNVLOG", 0, 2},  // twice: on, then off
      {"GONVLOG", 0xFFFFFFFF, 1},
      {"NNVLOG", 0, 0},  // the repeated first key restarts from nothing
      {"NV1LOG", 0, 0},  // a digit in the middle
      {"NVXLOG", 0, 0},  // a wrong letter in the middle
      {"NV?LOG", 0, 0},  // a key without a name
      {"NVLOOG", 0, 0},  // a sequence key out of place
      {"NVLOG\x1b", 0xFFFFFFFF, 1},
      {"NVLO\x1b#G", 0, 0},  // closed and shown again: from the start
      {"NVLO\x1b#NVLOG", 0xFFFFFFFF, 1},
      {"NVL#OG", 0, 0},
      {"G", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Config().prefs.debugMask = 0;
    boxes.boxes.clear();
    form.FormShow();
    Type(c.script);
    EXPECT_EQ(Config().prefs.debugMask.load(), c.mask);
    EXPECT_EQ(boxes.boxes.size(), c.notices);
    // Every script leaves the step at zero, whether the sequence completed or broke.
    EXPECT_EQ(form.keySequenceStep, 0);
  }
}

TEST_F(DialogAbout, NoticesSayWhereTheLogGoesAndTheLogIsWritten) {
  // With the folder gone, the later read shows that writing the log creates its own folder.
  std::filesystem::remove_all(Config().prefs.debugLogFolder);
  Type("NVLOG");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Norvale Notice");
  EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(boxes.boxes[0].text, "Debug log turned ON - writing to " + Config().prefs.debugLogFile);
  DebugLog(LOG_GENERAL, "a line after switching on");
  EXPECT_NE(testing_support::ReadFile(Config().prefs.debugLogFile).find("a line after switching on"),
            std::string::npos);

  Type("NVLOG");
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Debug log turned OFF");
  EXPECT_EQ(Config().prefs.debugMask.load(), 0u);
}

TEST_F(DialogAbout, EscapeClosesAndKeepsTheStepUntilTheNextShowing) {
  form.FormShow();
  Type("NVLO");
  // N, V, L and O matched, so four steps are done.
  EXPECT_EQ(form.keySequenceStep, 4);
  Type("\x1b");
  EXPECT_EQ(view.closed, 1);
  // Escape closes the box but leaves the step alone; only the next FormShow resets it.
  EXPECT_EQ(form.keySequenceStep, 4);
  form.FormShow();
  EXPECT_EQ(form.keySequenceStep, 0);
  form.ButtonOKClick();
  EXPECT_EQ(view.closed, 2);
}

TEST_F(DialogAbout, TheSequenceIsFiveDistinctLetters) {
  const auto& keys = TFormAbout::kKeySequence;
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_GE(keys[i], 'A');
    EXPECT_LE(keys[i], 'Z');
    for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]);
  }
}

TEST_F(DialogAbout, NameVersionAndListWithTheRealConverter) {
  EXPECT_EQ(view.title, "Norvale");
  EXPECT_EQ(view.versionLine, std::string("Version ") + NORVALE_VERSION + ". Build date: " + NORVALE_BUILD_DATE);
  EXPECT_EQ(view.listSet, 0);  // ffmpeg is asked only when the box is shown

  form.FormShow();
  // Two showings but one list update: the converter is probed only on the first.
  form.FormShow();
  EXPECT_EQ(view.listSet, 1);
  ASSERT_FALSE(view.lines.empty());
  std::string all = Joined(view.lines);
  EXPECT_EQ(all.find("@@"), std::string::npos);
  // rfind from position 0 checks that the first line starts with the home page link.
  EXPECT_EQ(view.lines[0].rfind(std::string("<a href=\"") + links::kHomePage + "\"><b>Norvale</b></a>", 0), 0u);

  ConverterInfo real = ProbeConverter("ffmpeg");
  ASSERT_TRUE(real.found) << "the tests need Debian's ffmpeg";
  EXPECT_NE(all.find(">FFmpeg " + real.version + "</a>"), std::string::npos);

  std::vector<std::string> hrefs = Hrefs(all);
  EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), links::kConverterSource), hrefs.end());
  EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), links::kFFmpegProject), hrefs.end());
  for (const std::string& h : hrefs) EXPECT_EQ(h.rfind("https://", 0), 0u) << h;
}

TEST_F(DialogAbout, ConverterLineNamesOnlyTheLibrariesOfTheBuildFound) {
  // --enable-gpl makes FFmpeg itself GPL, and the libraries named come from the --enable-lib
  // flags; x265 is not enabled, so it must not appear.
  ConverterInfo info{true, "5.1.6", "--prefix=/usr --enable-gpl --enable-libx264 --enable-libopus --enable-libx264rgb"};
  // Index 2 is the converter's line in the list.
  std::string line = TFormAbout::BuildListLines(info)[2];
  EXPECT_EQ(line.rfind("The video converter used in Norvale is <a href=\"https://ffmpeg.org/\">FFmpeg 5.1.6</a> (GPL)"
                       " using the following libraries: ",
                       0),
            0u)
      << line;
  EXPECT_NE(line.find(">x264</a> (GPL), "), std::string::npos);
  EXPECT_NE(line.find(">libopus</a> (Modified BSD license)."), std::string::npos);
  EXPECT_EQ(line.find("x265"), std::string::npos);

  info.configuration = "--prefix=/usr";
  // Without --enable-gpl the build is LGPL, and with no libraries enabled the line ends right
  // after it.
  EXPECT_NE(TFormAbout::BuildListLines(info)[2].find("FFmpeg 5.1.6</a> (LGPL)."), std::string::npos);

  // A default ConverterInfo is not found, so the line names FFmpeg with no version.
  std::string missing = TFormAbout::BuildListLines(ConverterInfo{})[2];
  EXPECT_NE(missing.find(">FFmpeg</a> (not found)."), std::string::npos) << missing;

  // What a program prints is text, never markup.
  info.version = "<img src=x>";
  EXPECT_NE(TFormAbout::BuildListLines(info)[2].find("FFmpeg &lt;img src=x&gt;</a>"), std::string::npos);
}

TEST_F(DialogAbout, AMissingConverterIsSaidSo) {
  RecordingAboutView otherView;
  // A path inside the temporary home that was never created, so the converter cannot be started.
  TFormAbout other(otherView, testing_support::TempHome() + "/no-such/ffmpeg");
  other.FormShow();
  EXPECT_NE(Joined(otherView.lines).find("(not found)"), std::string::npos);
}

TEST(DialogAboutConverterVersion, ParsesTheVersionOutput) {
  struct Case {
    const char* output;
    bool found;
    const char* version;
    const char* configuration;
  };
  // The version is the word after "ffmpeg version "; the configuration is the rest of the
  // configuration: line, keeping its leading space and a trailing carriage return from CRLF
  // output. Output from another program, or an empty version, is not found.
  const Case cases[] = {
      {"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers\n"
       "built with gcc 12\nconfiguration: --prefix=/usr --enable-gpl\nlibavutil 57.\n",
       true, "5.1.6-0+deb12u1", " --prefix=/usr --enable-gpl"},
      {"ffmpeg version n6.1 Copyright (c) 2000-2023\n", true, "n6.1", ""},
      {"ffmpeg version 4.4\r\nconfiguration: --enable-gpl\r\n", true, "4.4", " --enable-gpl\r"},
      {"ffprobe version 5.1 Copyright\n", false, "", ""},
      {"Usage: something else\n", false, "", ""},
      {"ffmpeg version \n", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ConverterInfo info = ParseConverterVersion(c.output);
    EXPECT_EQ(info.found, c.found);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.configuration, c.configuration);
  }
}

TEST(DialogAboutConverterVersion, AProgramThatFailsIsNotAConverter) {
  // "false" runs and fails; a missing program does not run at all.
  EXPECT_FALSE(ProbeConverter("false").found);
  EXPECT_FALSE(ProbeConverter(testing_support::TempHome() + "/missing-ffmpeg").found);
}

}  // namespace
