/*
 * Tests that ReadProfiles turns profile text into manufacturers, devices and formats, that
 * ProfileChoices fills its lists from a loaded file, and that FindProfilesFile chooses which
 * profiles.txt to read. Dump flattens a parsed tree into one string, so each expectation is a
 * single string comparison. Message boxes are caught by a RecordingMessageBoxes installed for the
 * test's scope, and WorkingDirectory moves the process into a temporary folder and back.
 * ForgetSavedChoice runs before ProfileChoices loads, so the lists start from the first entries
 * rather than from a choice saved by an earlier test.
 */
#include "platform/fakes/Fakes.h"
#include "profiles/ProfileChoices.h"
#include "profiles/ProfileDatabase.h"
#include "tests/profiles/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tree in one line: Manufacturer{Device[ext/video/audio/kbps/res/asp/exe/cmd,...],...};...
std::string Dump(const std::vector<Manufacturer>& manufacturers) {
  // Separators go only between items, so an empty list dumps as "" and one manufacturer with no
  // devices dumps as "M{}".
  std::string out;
  for (const Manufacturer& m : manufacturers) {
    if (!out.empty()) out += ';';
    out += m.name + '{';
    for (size_t d = 0; d < m.devices.size(); ++d) {
      if (d > 0) out += ',';
      out += m.devices[d].name + '[';
      for (size_t f = 0; f < m.devices[d].formats.size(); ++f) {
        const OutputFormat& x = m.devices[d].formats[f];
        if (f > 0) out += ',';
        // All eight fields are joined by '/', so empty fields show as runs of slashes; for
        // example, ext mkv with only exe ffmpeg and cmd x set gives "mkv//////ffmpeg/x".
        out += x.ext + '/' + x.video_codec + '/' + x.audio_codec + '/' + x.kbps + '/' + x.resolutions + '/' +
               x.aspect_ratios + '/' + x.exe + '/' + x.cmd;
      }
      out += ']';
    }
    out += '}';
  }
  return out;
}

// Parses from memory through an istringstream, so no file lookup or search is involved.
std::string Read(const std::string& text) {
  std::istringstream in(text);
  std::vector<Manufacturer> manufacturers;
  ReadProfiles(in, manufacturers);
  return Dump(manufacturers);
}

// what labels a failing case, text is the input, and tree is the expected Dump.
struct LoaderCase {
  const char* what;
  std::string text;
  std::string tree;
};

TEST(ProfileDatabaseTest, ReadsTheLinesAsTheFileFormatSays) {
  // For example, "M|D|mp4|h264|aac|" has too few fields for a format, so the device is kept empty
  // ("M{D[]}"), while a line of one character or with no bar adds nothing.
  const std::vector<LoaderCase> cases = {
      {"comments and blank lines only", "# a comment\n\n#M|D|\n \n", ""},
      {"complete line", "M|D|mp4|h264|aac|128|*320x240,640x480|4:3|ffmpeg|-i @INPUT@ @OUTPUT@|\n",
       "M{D[mp4/h264/aac/128/*320x240,640x480/4:3/ffmpeg/-i @INPUT@ @OUTPUT@]}"},
      {"one character, not a comment", "X\n", ""},
      {"manufacturer only", "M|\n", "M{}"},
      {"empty manufacturer name", "|D|\n", "{D[]}"},
      {"leading space is a comment", " M|D|\n", ""},
      {"leading tab is not", "\tM|D|\n", "\tM{D[]}"},
      {"no bar at all", "just words\n", ""},
      {"partial format dropped", "M|D|mp4|h264|aac|\n", "M{D[]}"},
      {"missing final bar", "M|D|mp4|h264|aac|128|320x240|4:3|ffmpeg|-y\n", "M{D[]}"},
      {"fields kept untrimmed, extra fields ignored", "M| D |mp4| h |||||| c |extra|more|\n",
       "M{ D [mp4/ h ////// c ]}"},
      {"CR LF endings", "M|D|a|b|c|d|e|f|g|h|\r\nN|\r\r\n", "M{D[a/b/c/d/e/f/g/h]};N{}"},
      {"last line without line end", "M|D|a|b|c|d|e|f|g|h|", "M{D[a/b/c/d/e/f/g/h]}"},
      {"identical lines give one format", "M|D|a|b|c|1|e|f|g|h|\nM|D|a|b|c|1|e|f|g|h|\n", "M{D[a/b/c/1/e/f/g/h]}"},
      {"lines differing in kbps give two", "M|D|a|b|c|1|e|f|g|h|\nM|D|a|b|c|2|e|f|g|h|\n",
       "M{D[a/b/c/1/e/f/g/h,a/b/c/2/e/f/g/h]}"},
      {"names differing in letter case are distinct", "apple|D|\nApple|D|\nApple|d|\n", "apple{D[]};Apple{D[],d[]}"},
      {"file order kept, a returning manufacturer keeps its place", "Zed|Z1|\nAcme|A1|\nZed|Z0|\n",
       "Zed{Z1[],Z0[]};Acme{A1[]}"},
  };
  // EXPECT, not ASSERT, so every case runs, and a failure is tagged with its what.
  for (const LoaderCase& c : cases) EXPECT_EQ(Read(c.text), c.tree) << c.what;
}

TEST(ProfileDatabaseTest, AVeryLongLineIsReadWhole) {
  // Far past any fixed line buffer: the tail must stay in the command, not
  // become a manufacturer of its own.
  std::string cmd = "-i @INPUT@ " + std::string(3000, 'x') + "|tail @OUTPUT@";
  // The "N|" line after the 3000-character command checks that the long line was not split into
  // two reads.
  std::istringstream in("M|D|mp4|h264|aac|128|320x240|4:3|ffmpeg|" + cmd + "|\nN|\n");
  std::vector<Manufacturer> manufacturers;
  ReadProfiles(in, manufacturers);

  // Two manufacturers, not three: the text after the '|' inside the command was not read as a line
  // of its own.
  ASSERT_EQ(manufacturers.size(), 2u);
  EXPECT_EQ(manufacturers[1].name, "N");
  ASSERT_EQ(manufacturers[0].devices.size(), 1u);
  ASSERT_EQ(manufacturers[0].devices[0].formats.size(), 1u);
  // A "|" inside the command ends the tenth field; what follows is ignored.
  EXPECT_EQ(manufacturers[0].devices[0].formats[0].cmd, "-i @INPUT@ " + std::string(3000, 'x'));
}

TEST(ProfileDatabaseTest, LoadingFillsTheManufacturerListWithIndexTags) {
  profiles_test::ForgetSavedChoice();
  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes install(&boxes);
  ProfileChoices choices;
  // In the file, Acme comes back after Zed. Its device B joins Acme's entry, so the result is
  // Acme(A,B), Zed with no devices, and Omni.
  choices.LoadProfiles(profiles_test::WriteProfiles("# c\nAcme|A|\nZed|\nAcme|B|\nOmni|O|\n"));

  // Three, not four, because the returning Acme is merged and the comment line adds nothing.
  ASSERT_EQ(choices.ComboManufacturer.count(), 3);
  for (int i = 0; i < 3; ++i) {
    // Each item's tag equals its index in choices.manufacturers, and its text matches that
    // manufacturer's name.
    EXPECT_EQ(choices.ComboManufacturer.tag(i), i);
    EXPECT_EQ(choices.ComboManufacturer.text(i), choices.manufacturers[static_cast<size_t>(i)].name);
  }
  // Show brackets the selected item: the first manufacturer and its first device are chosen.
  EXPECT_EQ(profiles_test::Show(choices.ComboManufacturer), "[Acme] Zed Omni");
  EXPECT_EQ(profiles_test::Show(choices.ComboDevices), "[A] B");
}

TEST(ProfileDatabaseTest, AMissingFileWarnsAndLeavesEveryListEmpty) {
  profiles_test::ForgetSavedChoice();
  const std::string folder = testing_support::MakeTempDir("nofile");
  // Both a path that does not exist and a path that is a folder give the same warning. Its text
  // names profiles.txt even when the path is the folder itself.
  for (const std::string& path : {folder + "profiles.txt", folder}) {
    // A fresh recorder for each path, so each run must produce exactly one box.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxes install(&boxes);
    ProfileChoices choices;
    choices.LoadProfiles(path);

    ASSERT_EQ(boxes.boxes.size(), 1u) << path;
    EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
    EXPECT_EQ(boxes.boxes[0].caption, "Norvale Warning");
    EXPECT_EQ(boxes.boxes[0].text, "Profiles file 'profiles.txt' missing");
    EXPECT_TRUE(choices.manufacturers.empty());
    EXPECT_EQ(choices.ComboManufacturer.count(), 0);
    EXPECT_EQ(choices.ComboDevices.count(), 0);
    EXPECT_EQ(choices.ComboFormat.count(), 0);
  }
}

// Runs the test body in another working directory and comes back.
class WorkingDirectory {
 public:
  // The old directory is saved before the change. The destructor restores it even when a failed
  // ASSERT returns from the test body early.
  explicit WorkingDirectory(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(ProfileDatabaseTest, TheFileInTheWorkingDirectoryComesFirst) {
  profiles_test::ForgetSavedChoice();
  const std::string withFile = testing_support::MakeTempDir("cwd");
  testing_support::WriteFile(withFile + "profiles.txt", "Local|Here|\n");
  {
    WorkingDirectory cwd(withFile);
    // The relative name is returned, not an absolute path.
    ASSERT_EQ(FindProfilesFile(), std::optional<std::string>("profiles.txt"));
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxes install(&boxes);
    ProfileChoices choices;
    choices.LoadProfiles();
    EXPECT_EQ(profiles_test::Show(choices.ComboManufacturer), "[Local]");
  }

  // A folder of that name is no profiles file: the search goes on.
  const std::string withFolder = testing_support::MakeTempDir("cwd");
  // A directory named profiles.txt must not count as the file.
  std::filesystem::create_directory(withFolder + "profiles.txt");
  WorkingDirectory cwd(withFolder);
  std::optional<std::string> found = FindProfilesFile();
  // value_or("") also covers the case where no file is found at all.
  EXPECT_NE(found.value_or(""), "profiles.txt");
}

// The working folder's profiles.txt runs its commands with the user's
// rights, so it is read only when nobody else can have written it; any other
// is passed over with the reason in the log, and the user's own copy
// ($XDG_CONFIG_HOME/Norvale/profiles.txt) is read instead.
TEST(ProfileDatabaseTest, AWorkingFolderFileOthersCouldHaveWrittenIsPassedOver) {
  // Handing a file to another owner with chown needs root, so those cases are skipped otherwise.
  const bool root = ::geteuid() == 0;
  const std::string config = testing_support::MakeTempDir("config");
  const std::string own = testing_support::WriteFile(config + "Norvale/profiles.txt", "Own|Mine|\n");
  testing_support::ScopedEnv xdg("XDG_CONFIG_HOME", config);
  // This uid appears in the expected log reasons ("user 65534").
  const uid_t nobody = 65534;
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;  // given the folder, with a trusted profiles.txt
    const char* why;                                      // in the log; nullptr: the file is read
    bool needsRoot = false;
  };
  const std::vector<Case> cases = {
      {"the user's own, in the user's folder", [](const std::string&) {}, nullptr},
      {"another user's file",
       [&](const std::string& f) { ASSERT_EQ(::chown((f + "profiles.txt").c_str(), nobody, nobody), 0); },
       "it belongs to user 65534, not to you", true},
      {"a file its group may write",
       [](const std::string& f) { ASSERT_EQ(::chmod((f + "profiles.txt").c_str(), 0664), 0); },
       "its group or others may write it"},
      {"a file anyone may write",
       [](const std::string& f) { ASSERT_EQ(::chmod((f + "profiles.txt").c_str(), 0646), 0); },
       "its group or others may write it"},
      {"a shared folder (1777)", [](const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 01777), 0); },
       "its folder's group or others may write the folder"},
      {"a folder its group may write", [](const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 0770), 0); },
       "its folder's group or others may write the folder"},
      {"another user's folder", [&](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), nobody, nobody), 0); },
       "its folder belongs to user 65534, who may replace it", true},
      {"a link to the user's own file",
       [&](const std::string& f) {
         // The file is replaced by a link to the user's own copy. It is refused even so, because
         // it is a link.
         std::filesystem::remove(f + "profiles.txt");
         ASSERT_EQ(::symlink(own.c_str(), (f + "profiles.txt").c_str()), 0);
       },
       "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that need root are skipped one by one, so the remaining cases still run.
    if (c.needsRoot && !root) continue;  // only root can give a file away
    const std::string folder = testing_support::MakeTempDir("cwd");
    testing_support::WriteFile(folder + "profiles.txt", "Local|Here|\n");
    // A fixed 0644 start, so the umask leaves no group or other write bit, and only the case's own
    // change can cause a refusal.
    ASSERT_EQ(::chmod((folder + "profiles.txt").c_str(), 0644), 0);
    c.make(folder);
    // The capture starts before the search so the reason for passing over the file reaches the
    // log.
    profiles_test::LogCapture log;
    WorkingDirectory cwd(folder);
    if (!c.why) {
      EXPECT_EQ(FindProfilesFile(), std::optional<std::string>("profiles.txt"));
      // The WorkingDirectory's destructor still restores the folder when the loop moves on.
      continue;
    }
    // Once the working folder's file is refused, the copy under XDG_CONFIG_HOME is the one
    // returned.
    EXPECT_EQ(FindProfilesFile(), std::optional<std::string>(own));
    EXPECT_TRUE(log.has(std::string("FindProfilesFile: profiles.txt in the working folder not used: ") + c.why))
        << log.text();
  }
  // The skip comes last so the cases that run without root are still checked.
  if (!root) GTEST_SKIP() << "files of another user need root to make";
}

// With no profiles.txt in the working folder the user's own comes first,
// before the one shipped beside the program or in the data folder.
TEST(ProfileDatabaseTest, TheUsersOwnFileComesBeforeTheShippedOne) {
  const std::string config = testing_support::MakeTempDir("config");
  const std::string own = testing_support::WriteFile(config + "Norvale/profiles.txt", "Own|Mine|\n");
  testing_support::ScopedEnv xdg("XDG_CONFIG_HOME", config);
  WorkingDirectory cwd(testing_support::MakeTempDir("cwd"));
  // The working folder is empty, so the user's own copy is found first.
  EXPECT_EQ(FindProfilesFile(), std::optional<std::string>(own));

  // Without it, the next place is searched.
  std::filesystem::remove(own);
  // value_or("") lets this pass whether a shipped file is found or none at all.
  EXPECT_NE(FindProfilesFile().value_or(""), own);
}

// A folder the user merely works in may hold a profiles.txt, which is read
// first: its converters may name programs, never paths to run.
TEST(ProfileDatabaseTest, AConverterThatIsAPathIsLeftOutWithAWarning) {
  profiles_test::ForgetSavedChoice();
  // The mkv line is always valid, so it remains when the second format is dropped.
  const std::string kept = "Acme{Box[mkv/h264/aac/128///ffmpeg/-i @INPUT@ @OUTPUT@]}";
  const std::vector<std::pair<std::string, bool>> converters = {
      {"./payload", false}, {"../x", false},       {"/bin/sh", false}, {".", false},
      {"..", false},        {"bin/ffmpeg", false}, {"ffmpeg", true},   {"ffmpeg-7", true},
  };
  for (const auto& [converter, allowed] : converters) {
    SCOPED_TRACE(converter);
    const std::string folder = testing_support::MakeTempDir("cwd");
    testing_support::WriteFile(folder + "profiles.txt",
                               "# a folder's own devices\n"
                               "Acme|Box|mkv|h264|aac|128|||ffmpeg|-i @INPUT@ @OUTPUT@|\n"
                               "Acme|Box|mp4|h264|aac|128|||" +
                                   converter + "|-i @INPUT@ @OUTPUT@|\n");
    WorkingDirectory cwd(folder);
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxes install(&boxes);
    ProfileChoices choices;
    choices.LoadProfiles();

    // Allowed converters keep both formats and raise no box.
    if (allowed) {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(Dump(choices.manufacturers),
                "Acme{Box[mkv/h264/aac/128///ffmpeg/-i @INPUT@ @OUTPUT@,mp4/h264/aac/128///" + converter +
                    "/-i @INPUT@ @OUTPUT@]}");
    } else {
      EXPECT_EQ(Dump(choices.manufacturers), kept);
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
      // The warning quotes the converter and gives its line.
      EXPECT_NE(boxes.boxes[0].text.find("line 3: \"" + converter + "\""), std::string::npos) << boxes.boxes[0].text;
    }
  }

  // Several such lines: one warning that names each.
  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes install(&boxes);
  std::istringstream in("A|B|a||||||/bin/sh|x|\nA|B|b|||||||y|\nA|B|c||||||./run|z|\n");
  std::vector<Manufacturer> manufacturers;
  ReadProfiles(in, manufacturers);
  EXPECT_EQ(Dump(manufacturers), "A{B[b///////y]}");  // an empty converter is no path
  ASSERT_EQ(boxes.boxes.size(), 1u);
  const std::string& text = boxes.boxes[0].text;
  EXPECT_NE(text.find("line 1: \"/bin/sh\""), std::string::npos) << text;
  EXPECT_NE(text.find("line 3: \"./run\""), std::string::npos) << text;
}

// The extension ends the name of a file written into the output folder:
// anything but 1 to 8 letters and digits would write elsewhere, make folders
// there or give a file without one. Such a format is left out, and one
// warning names each line; the device and its other formats stay.
TEST(ProfileDatabaseTest, AnExtensionThatIsNotPlainIsLeftOutWithAWarning) {
  const std::vector<std::pair<std::string, bool>> extensions = {
      {"mp4", true},
      {"M4A", true},
      {"3gp", true},
      {"abcdefgh", true},
      {"", false},
      {"abcdefghi", false},
      {"mp4/../../../tmp/x", false},
      {"@OUTPUT@/../../evil", false},
      {"..", false},
      {"tar.gz", false},
      {"mp4 ", false},
      {"mp-4", false},
      {"\xc3\xa9t\xc3\xa9", false},  // letters, but no ASCII ones
  };
  for (const auto& [ext, allowed] : extensions) {
    SCOPED_TRACE("[" + ext + "]");
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxes install(&boxes);
    std::istringstream in("A|B|mkv||||||ffmpeg|x|\nA|B|" + ext + "||||||ffmpeg|y|\n");
    std::vector<Manufacturer> manufacturers;
    ReadProfiles(in, manufacturers);
    if (allowed) {
      // An accepted extension keeps both formats in file order and raises no warning.
      EXPECT_EQ(Dump(manufacturers), "A{B[mkv//////ffmpeg/x," + ext + "//////ffmpeg/y]}");
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      // A rejected extension drops only its own format. Device B stays with mkv.
      EXPECT_EQ(Dump(manufacturers), "A{B[mkv//////ffmpeg/x]}");
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
      // The warning gives the rule ("1 to 8 letters and digits"), then the line and the quoted
      // extension.
      EXPECT_NE(boxes.boxes[0].text.find("1 to 8 letters and digits"), std::string::npos) << boxes.boxes[0].text;
      EXPECT_NE(boxes.boxes[0].text.find("line 2: \"" + ext + "\""), std::string::npos) << boxes.boxes[0].text;
    }
  }

  // A bad converter and a bad extension on other lines: each warning names
  // its own lines.
  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes install(&boxes);
  std::istringstream in("A|B|a/b||||||ffmpeg|x|\nA|B|c||||||./run|y|\nA|B|d||||||ffmpeg|z|\n");
  std::vector<Manufacturer> manufacturers;
  ReadProfiles(in, manufacturers);
  EXPECT_EQ(Dump(manufacturers), "A{B[d//////ffmpeg/z]}");
  // Two boxes: the converter warning comes first, then the extension warning.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(boxes.boxes[0].text.find("line 2: \"./run\""), std::string::npos) << boxes.boxes[0].text;
  // Each box names only its own lines, never the other kind's.
  EXPECT_EQ(boxes.boxes[0].text.find("line 1"), std::string::npos) << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[1].text.find("line 1: \"a/b\""), std::string::npos) << boxes.boxes[1].text;
  EXPECT_EQ(boxes.boxes[1].text.find("line 2"), std::string::npos) << boxes.boxes[1].text;
}

}  // namespace
