/*
 * Checks how ProfileChoices fills its cascade of lists from a profiles file: manufacturer, device,
 * then format, video codec, audio codec, bit rate, resolution and aspect ratio, each built from
 * the lines that agree with the choices above it. Tests load profile text, pick entries as a user
 * would through userSelect, and compare each list's Show rendering, where brackets mark the
 * selection and "(off)" a disabled list. Other tests first write a saved choice into the settings
 * file and check how start-up restores it. A recorder catches every warning box.
 */
#include "platform/fakes/Fakes.h"
#include "profiles/ProfileChoices.h"
#include "tests/profiles/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using profiles_test::Show;

// The six option lists: format | video | audio | kbps | resolution | aspect.
std::string OptionsOf(const ProfileChoices& c) {
  return Show(c.ComboFormat) + " | " + Show(c.ComboVideoCodec) + " | " + Show(c.ComboAudioCodec) + " | " +
         Show(c.ComboKbps) + " | " + Show(c.ComboResolution) + " | " + Show(c.ComboAspectRatio);
}

class OptionCascadeTest : public ::testing::Test {
 protected:
  void SetUp() override { profiles_test::ForgetSavedChoice(); }

  // Boxes raised during loading stay recorded, so Warnings and box counts include them.
  void Load(const std::string& text) { choices.LoadProfiles(profiles_test::WriteProfiles(text)); }

  // What the user picks in a drop-down.
  void Pick(ChoiceList& list, const std::string& text) {
    int i = list.findExact(text);
    ASSERT_GE(i, 0) << text << " is not offered";
    // findExact makes the text match with its letter case, and userSelect runs the cascade's
    // change handling as a user's pick would. A failed ASSERT returns only from Pick, and the
    // calling test goes on.
    list.userSelect(i);
  }

  std::string Options() { return OptionsOf(choices); }

  size_t Warnings(const std::string& text) {
    size_t n = 0;
    // The bool adds 0 or 1, counting boxes whose text matches exactly.
    for (const auto& box : boxes.boxes) n += box.text == text;
    return n;
  }

  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes install{&boxes};
  ProfileChoices choices;
};

struct FirstRunCase {
  std::string text;
  std::string savedManufacturer;
  std::string savedDevice;
  std::string manufacturers;
  std::string devices;
};

TEST_F(OptionCascadeTest, StartUpPrefersTheSavedManufacturerThenAppleThenTheFirst) {
  // In case two no fallback manufacturer is present, so the first line's manufacturer is taken. In
  // case three the saved "zED" matches "Zed" case-blind and wins over the fallback. Devices keep
  // file order, with the first one selected.
  const std::vector<FirstRunCase> cases = {
      {"Acme|A1|\nApple|P1|\nApple|P2|\n", "", "", "Acme [Apple]", "[P1] P2"},
      {"Acme|A1|\nZed|Z1|\n", "", "", "[Acme] Zed", "[A1]"},
      {"Acme|A1|\nZed|Z1|\nApple|P|\n", "zED", "", "Acme [Zed] Apple", "[Z1]"},
      // A saved manufacturer that is gone ends the restore: the saved device is not looked at.
      {"Apple|P1|\nApple|P2|\nAcme|A|\n", "Gone", "P2", "[Apple] Acme", "[P1] P2"},
  };
  for (const FirstRunCase& c : cases) {
    // Config() is shared state, so each case sets both saved values before a fresh ProfileChoices
    // loads and reads them.
    Config().prefs.OutputManufacturer = c.savedManufacturer;
    Config().prefs.OutputDevice = c.savedDevice;
    ProfileChoices fresh;
    fresh.LoadProfiles(profiles_test::WriteProfiles(c.text));
    EXPECT_EQ(Show(fresh.ComboManufacturer), c.manufacturers) << c.text;
    EXPECT_EQ(Show(fresh.ComboDevices), c.devices) << c.text;
  }
}

TEST_F(OptionCascadeTest, AFileWithoutProfilesSelectsNothing) {
  // Blank lines and lines starting with '#' are skipped, including one that would otherwise be a
  // valid profile.
  Load("# only comments\n\n#Apple|iPod|\n");
  EXPECT_EQ(Show(choices.ComboManufacturer), "");
  EXPECT_EQ(Show(choices.ComboDevices), "");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(OptionCascadeTest, ASingleFormatFillsEachListWithOneGreyedEntry) {
  Load(
      "Apple|Nano|mp4|h264|aac|128|*320x240|4:3|ffmpeg|N|\n"
      "Apple|Cam|avi|mjpeg|||||ffmpeg|C|\n");
  // A list with one entry has it selected and is disabled, shown as "(off)" after it.
  EXPECT_EQ(Options(), "[mp4] (off) | [h264] (off) | [aac] (off) | [128] (off) | [320x240] (off) | [4:3] (off)");

  Pick(choices.ComboDevices, "Cam");
  // The camera's empty fields leave the audio, bit rate, size and aspect lists empty and disabled,
  // and last_audio_codec stays empty.
  EXPECT_EQ(Options(), "[avi] (off) | [mjpeg] (off) | (off) | (off) | (off) | (off)");
  EXPECT_EQ(choices.last_audio_codec, "");
}

TEST_F(OptionCascadeTest, OptionsSortAsTextSizesBySizeAndLetterCaseVariantsAppearOnce) {
  Load(
      "Apple|D|mp4|h264|AAC|64|640x480,1280x720,320x240|4:3|ffmpeg|1|\n"
      "Apple|D|mp4|h264|aac|96|320x240|4:3|ffmpeg|2|\n"
      "Apple|D|mp4|h264|AAC|128|640x480|4:3|ffmpeg|3|\n");
  // "AAC" was added first, so "aac" shows under that spelling only. Bit rates sort as text, with
  // "128" before "64".
  EXPECT_EQ(Show(choices.ComboAudioCodec), "[AAC] (off)");
  EXPECT_EQ(Show(choices.ComboKbps), "[128] 64");

  // Sizes read as sizes, smallest first; the size chosen before stays.
  Pick(choices.ComboKbps, "64");
  // The 64 line brings three sizes, ordered by area, and 640x480, the only size under 128, stays
  // selected.
  EXPECT_EQ(Show(choices.ComboResolution), "320x240 [640x480] 1280x720");
}

TEST_F(OptionCascadeTest, PictureSizesAreOfferedSmallestFirst) {
  // Worked areas: 640x360 is 230400 and 854x480 is 409920, both below 1280x720 at 921600. 576x720
  // and 720x576 share 414720, so width decides. Without a marker, case two selects 1280x720, the
  // last entry after sorting.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"*1280x720,1920x1080,854x480,640x360", "640x360 854x480 [1280x720] 1920x1080"},
      {"1280x720,640x360,960x540", "640x360 960x540 [1280x720]"},
      // Same area: the narrower first; an entry that is no size comes last.
      {"720x576,576x720,*native,1x1", "1x1 576x720 720x576 [native]"},
  };
  for (const auto& [resolutions, shown] : cases) {
    ProfileChoices fresh;
    fresh.LoadProfiles(profiles_test::WriteProfiles("Web|D|mp4|h264|aac|128|" + resolutions + "||ffmpeg|x|\n"));
    EXPECT_EQ(Show(fresh.ComboResolution), shown) << resolutions;
  }
}

struct DefaultCase {
  std::string resolutions;
  std::string aspects;
  std::string shownResolutions;
  std::string shownAspects;
};

TEST_F(OptionCascadeTest, DefaultsComeFromTheMarkerThenTheAspectFallbacksThenTheLastEntry) {
  // Case one has no marker, so resolution takes the last entry, 1280x720, and aspect takes 16:9
  // from the fallbacks although 4:3 is offered too. In case three neither aspect is a fallback, so
  // the last, 2.35:1, is chosen. In case five the marked 1:1 beats the fallback 16:9. Aspects sort
  // as text.
  const std::vector<DefaultCase> cases = {
      {"640x480,1280x720", "4:3,16:9,1:1", "640x480 [1280x720]", "[16:9] 1:1 4:3"},
      {"*1280x720,640x480", "1:1,4:3", "640x480 [1280x720]", "1:1 [4:3]"},
      {"320x240", "1:1,2.35:1", "[320x240] (off)", "1:1 [2.35:1]"},
      // A later marker replaces an earlier one.
      {"*320x240,*640x480", "16:9,*1:1,*4:3", "320x240 [640x480]", "16:9 1:1 [4:3]"},
      // Empty pieces, and a marker on nothing, are no entries.
      {",*,640x480,", "*1:1,16:9", "[640x480] (off)", "16:9 [1:1]"},
      {"", "", "(off)", "(off)"},
  };
  for (const DefaultCase& c : cases) {
    ProfileChoices fresh;
    fresh.LoadProfiles(
        profiles_test::WriteProfiles("Apple|D|mp4|h264|aac|128|" + c.resolutions + "|" + c.aspects + "|ffmpeg|x|\n"));
    EXPECT_EQ(Show(fresh.ComboResolution), c.shownResolutions) << c.resolutions;
    EXPECT_EQ(Show(fresh.ComboAspectRatio), c.shownAspects) << c.aspects;
  }
}

TEST_F(OptionCascadeTest, AnotherDeviceKeepsEarlierChoicesButStartsFromItsOwnDefaultSizes) {
  Load(
      "Apple|One|mp4|h264|aac|128|*320x240,640x480|*4:3,16:9|ffmpeg|1|\n"
      "Apple|One|mkv|h265|opus|96|*320x240,640x480|*4:3,16:9|ffmpeg|2|\n"
      "Apple|Two|MKV|H265|opus|96|640x480,*1280x720|*4:3,16:9|ffmpeg|3|\n"
      "Apple|Two|mov|h264|aac|128|640x480,*1280x720|*4:3,16:9|ffmpeg|4|\n");
  EXPECT_EQ(Options(), "[mkv] mp4 | [h265] (off) | [opus] (off) | [96] (off) | [320x240] 640x480 | 16:9 [4:3]");
  Pick(choices.ComboResolution, "640x480");
  Pick(choices.ComboAspectRatio, "16:9");

  Pick(choices.ComboDevices, "Two");
  // Two offers 640x480 and 16:9 as well, yet the new device selects its own marked 1280x720 and
  // 4:3 instead of the sizes picked under One.
  EXPECT_EQ(Options(), "[MKV] mov | [H265] (off) | [opus] (off) | [96] (off) | 640x480 [1280x720] | 16:9 [4:3]");
}

TEST_F(OptionCascadeTest, AnotherFileFormatRebuildsTheListsBelowKeepingWhatIsStillOffered) {
  Load(
      "Apple|D|mp4|h264|aac|128|*320x240,640x480|4:3,*16:9|ffmpeg|1|\n"
      "Apple|D|mp4|h264|aac|64|320x240|4:3|ffmpeg|2|\n"
      "Apple|D|mov|h264|aac|64|640x480|16:9|ffmpeg|3|\n"
      "Apple|D|mov|mpeg4|mp3|64|640x480|16:9|ffmpeg|4|\n");
  // At load, mov and its first codec h264 are selected, and the lists below hold only what the mov
  // and h264 line offers.
  EXPECT_EQ(Options(), "[mov] mp4 | [h264] mpeg4 | [aac] (off) | [64] (off) | [640x480] (off) | [16:9] (off)");

  Pick(choices.ComboVideoCodec, "mpeg4");
  EXPECT_EQ(Options(), "[mov] mp4 | h264 [mpeg4] | [mp3] (off) | [64] (off) | [640x480] (off) | [16:9] (off)");

  Pick(choices.ComboFormat, "mp4");
  // Bit rate stays 64, though 128 sorts first, because mp4 still offers it, and 64 brings only
  // 320x240 and 4:3.
  EXPECT_EQ(Options(), "mov [mp4] | [h264] (off) | [aac] (off) | 128 [64] | [320x240] (off) | [4:3] (off)");

  Pick(choices.ComboKbps, "128");
  // 4:3 stays selected although this line marks 16:9, because the earlier 4:3 is still offered.
  EXPECT_EQ(Options(), "mov [mp4] | [h264] (off) | [aac] (off) | [128] 64 | [320x240] 640x480 | 16:9 [4:3]");
}

TEST_F(OptionCascadeTest, AnotherAudioCodecRebuildsSizesOnlyWhenTheBitRateTextChanges) {
  Load(
      "Apple|D|mp4|h264|aac|128|*640x480,320x240|16:9,4:3|ffmpeg|1|\n"
      "Apple|D|mp4|h264|mp3|128|320x240|4:3|ffmpeg|2|\n"
      "Apple|D|mp4|h264|opus|96|1280x720|16:9|ffmpeg|3|\n");
  EXPECT_EQ(Options(), "[mp4] (off) | [h264] (off) | [aac] mp3 opus | [128] (off) | 320x240 [640x480] | [16:9] 4:3");

  profiles_test::LogCapture log;
  Pick(choices.ComboAudioCodec, "mp3");
  // aac and mp3 both give the bit rate text "128", so sizes and aspects are not rebuilt, and the
  // log has no rebuild line.
  EXPECT_EQ(Options(), "[mp4] (off) | [h264] (off) | aac [mp3] opus | [128] (off) | 320x240 [640x480] | [16:9] 4:3");
  EXPECT_TRUE(log.has("TFormMain::DeviceOrOptionChanged: See if we should check aspect ratios"));
  EXPECT_FALSE(log.has("TFormMain::DeviceOrOptionChanged: Yep, generate new list of aspect ratios"));

  Pick(choices.ComboAudioCodec, "opus");
  // opus gives "96", so the lists below are rebuilt from its single line, and the log names mp3 as
  // the audio codec before the pick.
  EXPECT_EQ(Options(), "[mp4] (off) | [h264] (off) | aac mp3 [opus] | [96] (off) | [1280x720] (off) | [16:9] (off)");
  EXPECT_TRUE(log.has("TFormMain::DeviceOrOptionChanged:\tlast_audio_codec. [mp3]"));
  EXPECT_TRUE(log.has("TFormMain::DeviceOrOptionChanged: Yep, generate new list of aspect ratios"));
}

TEST_F(OptionCascadeTest, AResolutionPickFiltersTheAspectRatiosAndAnAspectPickOnlyRemembers) {
  Load(
      "Apple|D|mp4|h264|aac|128|*320x240,640x480|*4:3,1:1|ffmpeg|1|\n"
      "Apple|D|mp4|h264|aac|128|640x480|16:9|ffmpeg|2|\n");
  EXPECT_EQ(Show(choices.ComboResolution), "[320x240] 640x480");
  EXPECT_EQ(Show(choices.ComboAspectRatio), "1:1 [4:3]");

  Pick(choices.ComboResolution, "640x480");
  // Aspects come from every line offering the chosen size; 640x480 is in both lines, so 16:9 joins
  // 1:1 and 4:3, and 4:3 stays selected.
  EXPECT_EQ(Show(choices.ComboAspectRatio), "16:9 1:1 [4:3]");

  {
    profiles_test::LogCapture log;
    Pick(choices.ComboAspectRatio, "16:9");
    EXPECT_EQ(choices.last_aspect_ratio, "16:9");
    EXPECT_EQ(Show(choices.ComboResolution), "320x240 [640x480]");
    // An aspect pick only stores last_aspect_ratio: the cascade does not run, as the missing BEGIN
    // line and the unchanged resolution show.
    EXPECT_FALSE(log.has("TFormMain::DeviceOrOptionChanged: BEGIN"));
  }

  // 16:9 is not offered with 320x240: back to that format's default.
  Pick(choices.ComboResolution, "320x240");
  EXPECT_EQ(Show(choices.ComboAspectRatio), "1:1 [4:3]");
}

TEST_F(OptionCascadeTest, ADeviceWithoutFormatsWarnsEachTimeAndAManufacturerWithoutDevicesDoesNot) {
  const std::string noFormats = "No output formats found for device";
  Load(
      "Apple|Good|mp4|h264|aac|128|320x240,640x480|4:3,16:9|ffmpeg|1|\n"
      "Apple|Broken|\n"
      "Bare|\n");
  const std::string good = "[mp4] (off) | [h264] (off) | [aac] (off) | [128] (off) | 320x240 [640x480] | [16:9] 4:3";
  EXPECT_EQ(Options(), good);

  Pick(choices.ComboDevices, "Broken");
  Pick(choices.ComboDevices, "Broken");
  // Each pick warns, even a repeat of the same device, and all six lists end empty and disabled.
  EXPECT_EQ(Warnings(noFormats), 2u);
  EXPECT_EQ(Options(), "(off) | (off) | (off) | (off) | (off) | (off)");

  Pick(choices.ComboDevices, "Good");
  EXPECT_EQ(Options(), good);

  Pick(choices.ComboManufacturer, "Bare");
  EXPECT_EQ(Show(choices.ComboDevices), "");
  EXPECT_EQ(Options(), "(off) | (off) | (off) | (off) | (off) | (off)");
  // A manufacturer with no devices empties the device list without another box, so the total stays
  // two.
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(OptionCascadeTest, ADeviceOfTheSameNameUnderAnotherManufacturerGetsItsOwnOptions) {
  Load(
      "Apple|Player|mp4|h264|aac|128|640x480|4:3|ffmpeg|apple|\n"
      "Other|Player|webm|vp9|opus|96|1280x720|16:9|ffmpeg|other|\n");
  // Options are found by manufacturer and device together, so Other's Player gets the webm line,
  // and FindConvertCommand returns its command.
  Pick(choices.ComboManufacturer, "Other");
  EXPECT_EQ(Options(), "[webm] (off) | [vp9] (off) | [opus] (off) | [96] (off) | [1280x720] (off) | [16:9] (off)");

  std::string exe, cmd, ext;
  ASSERT_TRUE(choices.FindConvertCommand(exe, cmd, ext));
  EXPECT_EQ(cmd, "other");
}

// The choice as the last run saved it, read back from the settings file.
void SaveChoice(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text = "[Preferences]\n";
  for (const auto& [name, value] : values) text += name + "=\"" + value + "\"\n";
  // Writes each value as a quoted name=value line under [Preferences] at the settings path, then
  // reloads Config() so that the next LoadProfiles reads them.
  testing_support::WriteFile(Configuration::SettingsPath(), text);
  Config().LoadFromRegistry();
}

struct RestoreCase {
  std::string device, format, video, kbps, resolution;
  std::string options;
};

TEST_F(OptionCascadeTest, StartUpRestoresTheSavedChoiceUpToTheFirstValueThatIsGone) {
  const std::string profiles =
      "Apple|iPod|mp4|h264|aac|128|*320x240,640x480|*4:3,16:9|ffmpeg|1|\n"
      "Acme|Box|mp4|h264|aac|128|*640x480,320x240|4:3,*16:9|ffmpeg|6|\n"
      "Acme|Box|mp4|h264|aac|64|640x480,320x240|4:3,16:9|ffmpeg|7|\n"
      "Acme|Box|mkv|h265|opus|64|640x480|16:9|ffmpeg|8|\n";
  const std::string defaults = "[mkv] mp4 | [h265] (off) | [opus] (off) | [64] (off) | [640x480] (off) | [16:9] (off)";
  // The saved "ACME" finds Acme case-blind. Case one restores every value. For "Gone" and "MP4"
  // the restore stops at once and everything takes the defaults. For "H264" and "32" it stops at
  // that value, so the lower lists take defaults too: 640x480 unmarked as last, 16:9 from the
  // fallbacks. The last case restores the aspect even though its size is gone.
  const std::vector<RestoreCase> cases = {
      {"Box", "mp4", "h264", "64", "320x240",
       "mkv [mp4] | [h264] (off) | [aac] (off) | 128 [64] | [320x240] 640x480 | 16:9 [4:3]"},
      {"Box", "mp4", "h264", "128", "320x240",
       "mkv [mp4] | [h264] (off) | [aac] (off) | [128] 64 | [320x240] 640x480 | 16:9 [4:3]"},
      {"Gone", "mp4", "h264", "64", "320x240", defaults},
      // From the file format on, letter case counts.
      {"Box", "MP4", "h264", "64", "320x240", defaults},
      {"Box", "mp4", "H264", "64", "320x240",
       "mkv [mp4] | [h264] (off) | [aac] (off) | 128 [64] | 320x240 [640x480] | [16:9] 4:3"},
      {"Box", "mp4", "h264", "32", "320x240",
       "mkv [mp4] | [h264] (off) | [aac] (off) | 128 [64] | 320x240 [640x480] | [16:9] 4:3"},
      // The last two are independent of each other.
      {"Box", "mp4", "h264", "64", "999x999",
       "mkv [mp4] | [h264] (off) | [aac] (off) | 128 [64] | 320x240 [640x480] | 16:9 [4:3]"},
  };
  for (const RestoreCase& c : cases) {
    SaveChoice({{"OutputManufacturer", "ACME"},
                {"OutputDevice", c.device},
                {"OutputFormat", c.format},
                {"OutputVideoCodec", c.video},
                {"OutputAudioCodec", "aac"},
                {"OutputKbps", c.kbps},
                {"OutputResolution", c.resolution},
                {"OutputAspectRatio", "4:3"}});
    ProfileChoices fresh;
    fresh.LoadProfiles(profiles_test::WriteProfiles(profiles));
    EXPECT_EQ(Show(fresh.ComboManufacturer), "Apple [Acme]");
    EXPECT_EQ(Show(fresh.ComboDevices), "[Box]");
    EXPECT_EQ(OptionsOf(fresh), c.options)
        << c.device << " " << c.format << " " << c.video << " " << c.kbps << " " << c.resolution;
  }
}

TEST_F(OptionCascadeTest, RestoredSizesAreNotRememberedUntilTheNextCascadeRun) {
  SaveChoice({{"OutputManufacturer", "Acme"},
              {"OutputDevice", "Box"},
              {"OutputFormat", "mp4"},
              {"OutputVideoCodec", "h264"},
              {"OutputAudioCodec", "aac"},
              {"OutputKbps", "128"},
              {"OutputResolution", "320x240"},
              {"OutputAspectRatio", "4:3"}});
  Load("Acme|Box|mp4|h264|aac|128|*640x480,320x240|4:3,*16:9|ffmpeg|1|\n");
  EXPECT_EQ(Show(choices.ComboResolution), "[320x240] 640x480");
  EXPECT_EQ(Show(choices.ComboAspectRatio), "16:9 [4:3]");
  // The restore selected 320x240 and 4:3 in the lists, but these fields still hold the marked
  // defaults that the cascade chose during loading.
  EXPECT_EQ(choices.last_resolution, "640x480");
  EXPECT_EQ(choices.last_aspect_ratio, "16:9");
}

}  // namespace
