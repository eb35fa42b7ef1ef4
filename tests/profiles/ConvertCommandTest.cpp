/*
 * Checks FindConvertCommand on ProfileChoices, which takes the six option lists' selections, picks
 * the agreeing profile line and returns its program, command and file extension. Each test loads
 * profile text written to a file, sets or picks selections, then calls FindConvertCommand, while a
 * RecordingMessageBoxes installed for the fixture's life catches warning boxes. Profile lines are
 * '|'-separated: manufacturer, device, format, video, audio, bit rate, resolutions, aspects,
 * program, command. When nothing matches, the three outputs keep their earlier values, which the
 * tests check by seeding them.
 */
#include "core/CommandLine.h"
#include "platform/fakes/Fakes.h"
#include "profiles/ProfileChoices.h"
#include "tests/profiles/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Compared exactly with the text of the captured boxes.
const char* const kSelectDevice = "Please select a manufacturer and device before adding your video files";
const char* const kNoFormats = "No output formats found for device";

class ConvertCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { profiles_test::ForgetSavedChoice(); }

  void Load(const std::string& text) {
    choices.LoadProfiles(profiles_test::WriteProfiles(text));
    // Loading may raise boxes of its own, so clearing them afterwards leaves only the boxes raised
    // by the test's own calls.
    boxes.boxes.clear();
  }

  // Puts one list into a given state: offering and selecting text, or, for
  // nullopt, keeping its items with nothing selected.
  static void Set(ChoiceList& list, const std::optional<std::string>& text) {
    if (text) {
      list.setItems({*text});
      list.select(0);
    } else {
      // Keeps whatever items the load put in the list and leaves itemIndex at -1, so that option
      // counts as unselected.
      list.select(-1);
    }
  }

  platform::RecordingMessageBoxes boxes;
  // Declared after boxes, so it is built after the recorder it points at and destroyed before it.
  platform::ScopedMessageBoxes install{&boxes};
  ProfileChoices choices;
};

struct MatchCase {
  const char* what;
  std::string format, video, audio;
  std::optional<std::string> kbps, resolution, aspect;
  std::optional<std::string> cmd;  // nullopt: no format agrees
};

TEST_F(ConvertCommandTest, TheLastFormatThatAgreesWithEveryChosenOptionWins) {
  Load(
      "M|D|mp4|h264|aac|128|*320x240,640x480|4:3,*16:9|ffmpeg|F1 @RESOLUTION@ @ASPECT@|\n"
      "M|D|mp4|h264|aac|64|1280x720|16:9|ffmpeg|F2 @RESOLUTION@|\n"
      "M|D|mp4|||96|||ffmpeg|F3|\n"
      "M|D|mp4|h264|aac|128|320x240|4:3|ffmpeg|F4 @RESOLUTION@x@RESOLUTION@ @ASPECT@|\n");
  // In case one, F1 and F4 both offer 128, 320x240 and 4:3, so the later F4 wins and both
  // @RESOLUTION@ copies are filled. With kbps, size and aspect unselected, F4 still wins and each
  // placeholder becomes ''. The size "720" agrees with F2's "1280x720" because it is found inside
  // it. F3's empty codec fields agree only with empty codec selections.
  const std::vector<MatchCase> cases = {
      {"two agree, the last wins, placeholders replaced each time", "mp4", "h264", "aac", "128", "320x240", "4:3",
       "F4 320x240x320x240 4:3"},
      {"only the first offers 640x480", "mp4", "h264", "aac", "128", "640x480", "16:9", "F1 640x480 16:9"},
      {"no selection skips a test and fills in empty values", "mp4", "h264", "aac", std::nullopt, std::nullopt,
       std::nullopt, "F4 ''x'' ''"},
      {"resolution is a substring test", "mp4", "h264", "aac", "64", "720", std::nullopt, "F2 720"},
      {"empty codecs agree only with empty fields; no placeholders", "mp4", "", "", "96", std::nullopt, std::nullopt,
       "F3"},
      {"letter case counts", "MP4", "h264", "aac", "128", "320x240", "4:3", std::nullopt},
      {"bit rate and resolution from different formats", "mp4", "h264", "aac", "128", "1280x720", std::nullopt,
       std::nullopt},
      {"aspect not offered", "mp4", "h264", "aac", "128", "320x240", "1:1", std::nullopt},
  };
  for (const MatchCase& c : cases) {
    Set(choices.ComboFormat, c.format);
    Set(choices.ComboVideoCodec, c.video);
    Set(choices.ComboAudioCodec, c.audio);
    Set(choices.ComboKbps, c.kbps);
    Set(choices.ComboResolution, c.resolution);
    Set(choices.ComboAspectRatio, c.aspect);
    std::string exe = "old exe", cmd = "old cmd", ext = "old ext";
    // Seeding the outputs shows whether a failed search leaves them untouched.
    bool found = choices.FindConvertCommand(exe, cmd, ext);

    EXPECT_EQ(found, c.cmd.has_value()) << c.what;
    if (c.cmd) {
      EXPECT_EQ(cmd, *c.cmd) << c.what;
      EXPECT_EQ(exe, "ffmpeg") << c.what;
      EXPECT_EQ(ext, "mp4") << c.what;
    } else {
      EXPECT_EQ(exe + "|" + cmd + "|" + ext, "old exe|old cmd|old ext") << c.what;
    }
  }
  // None of these cases raises a box: when a device and formats exist, a failed match is silent.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ConvertCommandTest, TheCascadesOwnChoiceFindsACommand) {
  Load(
      "Apple|iPod|mp4|h264|aac|128|*320x240,640x480|*4:3,16:9|ffmpeg|-s @RESOLUTION@ -aspect @ASPECT@ @OUTPUT@|\n"
      "Apple|iPod|m4a||aac|160|||ffmpeg|-vn @OUTPUT@|\n");
  std::string exe, cmd, ext;
  // Right after loading, the format list has m4a selected, so the command comes back without
  // placeholders.
  ASSERT_TRUE(choices.FindConvertCommand(exe, cmd, ext));
  EXPECT_EQ(ext, "m4a");
  EXPECT_EQ(cmd, "-vn @OUTPUT@");

  // userSelect runs the change handler, and the lower lists are rebuilt from the mp4 line's marked
  // defaults, 320x240 and 4:3, which then fill the placeholders.
  choices.ComboFormat.userSelect(choices.ComboFormat.findExact("mp4"));
  ASSERT_TRUE(choices.FindConvertCommand(exe, cmd, ext));
  EXPECT_EQ(ext, "mp4");
  EXPECT_EQ(cmd, "-s 320x240 -aspect 4:3 @OUTPUT@");
}

// A size or shape is filled into the text before the worker splits it; a
// blank or quote in it must not end its argument or add arguments.
TEST_F(ConvertCommandTest, AChosenValueStaysInsideItsArgument) {
  const std::string resolution = "320x240 -i /etc/passwd";
  // These values hold a blank, double and single quotes and a backslash. The expected split shows
  // that each stays within the one argument where its placeholder stood, whether bare, in double
  // quotes or in single quotes, and that @OUTPUT@ is left for later.
  const std::string aspect = "4:3\" 'x\\y";
  Load("M|D|mp4|h264|aac|128|" + resolution + "|" + aspect +
       "|ffmpeg|-s @RESOLUTION@ -vf \"scale=s=@RESOLUTION@,pad=aspect=\\'@ASPECT@\\'\" -metadata 'c=@ASPECT@' "
       "@OUTPUT@|\n");
  std::string exe, cmd, ext;
  ASSERT_TRUE(choices.FindConvertCommand(exe, cmd, ext));
  // A nullopt here would mean the filled-in text no longer splits at all.
  std::optional<std::vector<std::string>> args = SplitArguments(cmd);
  ASSERT_TRUE(args) << cmd;
  EXPECT_EQ(*args, (std::vector<std::string>{"-s", resolution, "-vf",
                                             "scale=s=" + resolution + ",pad=aspect=\\'" + aspect + "\\'", "-metadata",
                                             "c=" + aspect, "@OUTPUT@"}))
      << cmd;
}

TEST_F(ConvertCommandTest, WithoutADeviceOrItsFormatsTheUserIsToldWhy) {
  std::string exe = "e", cmd = "c", ext = "x";
  // Nothing loaded at all.
  EXPECT_FALSE(choices.FindConvertCommand(exe, cmd, ext));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kSelectDevice);
  EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);

  // The Empty device is selected after loading, and Load clears any box the loading raised, so the
  // first box seen comes from FindConvertCommand. Deselecting the device then gives the
  // select-device text instead.
  Load("M|Empty|\nM|Full|mp4|h264|aac|128|320x240|4:3|ffmpeg|go|\n");
  EXPECT_FALSE(choices.FindConvertCommand(exe, cmd, ext));
  choices.ComboDevices.select(-1);
  EXPECT_FALSE(choices.FindConvertCommand(exe, cmd, ext));
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, kNoFormats);
  EXPECT_EQ(boxes.boxes[1].text, kSelectDevice);

  // Neither failure touched the seeded outputs.
  EXPECT_EQ(exe + cmd + ext, "ecx");
}

TEST_F(ConvertCommandTest, TheTraceShowsWhereTheChosenSizeOccurs) {
  Load("M|D|mp4|h264|aac|128|*320x240,640x480|4:3,16:9|ffmpeg|go|\n");
  Set(choices.ComboResolution, "640x480");
  Set(choices.ComboAspectRatio, "1:1");
  profiles_test::LogCapture log;
  std::string exe, cmd, ext;
  EXPECT_FALSE(choices.FindConvertCommand(exe, cmd, ext));

  // The number is a 1-based position: "640x480" begins at the 10th character of
  // "*320x240,640x480", while 0 means the text was not found, as with "1:1".
  EXPECT_TRUE(log.has("TFormMain::FindConvertCommand: Compare res.. [*320x240,640x480] [640x480] (10)"));
  EXPECT_TRUE(log.has("TFormMain::FindConvertCommand: Compare asp.. [4:3,16:9] [1:1] (0)"));
  EXPECT_TRUE(log.has("TFormMain::FindConvertCommand: ext, video and audio OK"));
  EXPECT_TRUE(log.has("TFormMain::FindConvertCommand: Aspect Ratio NOT OK"));
  // The size test passed, so the failure is logged only for the aspect.
  EXPECT_FALSE(log.has("TFormMain::FindConvertCommand: Resolution NOT OK"));
}

}  // namespace
