#include "platform/SettingsStore.h"
#include "platform/fakes/FaultFileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace {

using platform::IniSettingsStore;
using platform::SettingValue;
using platform::StoredValue;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

using Values = std::vector<std::pair<std::string, SettingValue>>;

TEST(IniSettingsStoreTest, ValuesKeepTextAndTypeThroughARoundTrip) {
  std::string path = MakeTempDir() + "sub/dir/settings.conf";
  IniSettingsStore store(path, "Preferences");
  EXPECT_FALSE(store.load().has_value());  // no file yet
  Values values = {
      {"Text", std::string("a=b [c] \"d\" \\e\nf\r ;g #h\t")},
      {"Empty", std::string()},
      {"Number", int32_t{-2147483647 - 1}},
      {"Digits", std::string("42")},
      {"Blanks", std::string("  x  ")},
  };
  ASSERT_TRUE(store.save(values).ok());
  auto loaded = store.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->values.at("Text"), (StoredValue{"a=b [c] \"d\" \\e\nf\r ;g #h\t", true}));
  EXPECT_EQ(loaded->values.at("Empty"), (StoredValue{"", true}));
  EXPECT_EQ(loaded->values.at("Number").number(), -2147483647 - 1);
  EXPECT_EQ(loaded->values.at("Digits"), (StoredValue{"42", true}));
  EXPECT_EQ(loaded->values.at("Digits").number(), std::nullopt);  // a quoted text is no number
  EXPECT_EQ(loaded->values.at("Blanks").text, "  x  ");
  EXPECT_TRUE(loaded->unreadable.empty());
  // Ours: texts quoted, numbers bare.
  EXPECT_NE(ReadFile(path).find("\nDigits=\"42\"\nBlanks=\"  x  \"\n"), std::string::npos);
  EXPECT_NE(ReadFile(path).find("\nNumber=-2147483648\n"), std::string::npos);
}

// What other tools and people write: bare texts, blanks around "=", other
// escapes, CR LF line ends.
TEST(IniSettingsStoreTest, ReadsBareAndQuotedValues) {
  struct Case {
    const char* line;
    const char* name;
    std::string text;
    bool quoted;
    std::optional<int32_t> number;
  } cases[] = {
      {"SaveTo=/home/me/Films/", "SaveTo", "/home/me/Films/", false, std::nullopt},
      {"  Device = iPhone 15 Pro  ", "Device", "iPhone 15 Pro", false, std::nullopt},
      {"Kbps=128", "Kbps", "128", false, 128},
      {"Kbps=0128", "Kbps", "0128", false, 128},
      {"Threads=-3\r", "Threads", "-3", false, -3},
      {"Big=2147483648", "Big", "2147483648", false, std::nullopt},
      {"Hex=0x10", "Hex", "0x10", false, std::nullopt},
      {"Plus=+5", "Plus", "+5", false, std::nullopt},
      {"Empty=", "Empty", "", false, std::nullopt},
      {"Bare=a \"b\" \\n", "Bare", "a \"b\" \\n", false, std::nullopt},
      {"Q=\"a\\\"b\\\\c\\nd\\re\\tf\"", "Q", "a\"b\\c\nd\re\tf", true, std::nullopt},
      {"Win=\"C:\\dir\"", "Win", "C:\\dir", true, std::nullopt},
      {"Padded = \" x \" \r", "Padded", " x ", true, std::nullopt},
      {"Eq=\"a=b\"", "Eq", "a=b", true, std::nullopt},
  };
  for (const Case& k : cases) {
    std::string path = WriteFile(MakeTempDir() + "s.conf", std::string("[Preferences]\n") + k.line + "\n");
    auto loaded = IniSettingsStore(path, "Preferences").load();
    ASSERT_TRUE(loaded.has_value()) << k.line;
    ASSERT_EQ(loaded->values.count(k.name), 1u) << k.line;
    const StoredValue& v = loaded->values.at(k.name);
    EXPECT_EQ(v.text, k.text) << k.line;
    EXPECT_EQ(v.quoted, k.quoted) << k.line;
    EXPECT_EQ(v.number(), k.number) << k.line;
  }
}

TEST(IniSettingsStoreTest, MissingGroupAndUnreadableLines) {
  std::string path = WriteFile(MakeTempDir() + "s.conf",
                               "[Other]\nA=1\n[Preferences]\n# note\n; note\n\nB\n=5\nC=\"open\nE=\"a\" tail\nD=7\r\n");
  EXPECT_FALSE(IniSettingsStore(path, "Missing").load().has_value());
  auto loaded = IniSettingsStore(path, "Preferences").load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->values.size(), 1u);
  EXPECT_EQ(loaded->values.at("D").number(), 7);
  EXPECT_EQ(loaded->unreadable, (std::vector<std::string>{"B", "=5", "C=\"open", "E=\"a\" tail"}));
}

// Lines that are not in the group (before any header, under another or a
// broken header) are never read as its values, and a save writes them back
// byte for byte where they stood; the group is written where it stood, or at
// the end when the file had none. Saving twice changes nothing more.
TEST(IniSettingsStoreTest, LinesOutsideTheGroupAreNeitherReadNorMoved) {
  const Values saved = {{"SaveTo", std::string("/v/")}, {"MaxThreads", int32_t{2}}};
  const std::string group = "[Preferences]\nSaveTo=\"/v/\"\nMaxThreads=2\n";
  struct Case {
    const char* what;
    std::string file;
    std::string afterSave;
  } cases[] = {
      {"a stray line above the group", "SaveTo=\"/x/\"\n[Preferences]\nMaxThreads=4\n", "SaveTo=\"/x/\"\n" + group},
      {"a stray line and no group", "# mine\nSaveTo=\"/x/\"", "# mine\nSaveTo=\"/x/\"\n\n" + group},
      {"broken headers after the group",
       "[Preferences]\nMaxThreads=4\n\n[Preferences\nSaveTo=/y/\n[Other\nSaveTo=/z/\n",
       group + "\n[Preferences\nSaveTo=/y/\n[Other\nSaveTo=/z/\n"},
      {"other groups around it, CR LF and no last line end",
       "; top\r\n[A]\r\nk=v\r\n\r\n[Preferences]\r\nMaxThreads=4\r\n\r\n[B]\r\n# keep\r\nodd line\r\nx=\"y",
       "; top\r\n[A]\r\nk=v\r\n\r\n" + group + "\n[B]\r\n# keep\r\nodd line\r\nx=\"y"},
      {"the group twice, values we were not given kept",
       "[Preferences]\nA=1\n[Other]\nk=v\n[Preferences]\nB=2\n[Last]\n",
       "[Preferences]\nA=1\nB=2\nSaveTo=\"/v/\"\nMaxThreads=2\n\n[Other]\nk=v\n[Last]\n"},
      {"a later version's values and the user's comments in the group",
       "[Preferences]\n# mine\nMaxThreads=4\nFuture=\"x\"\nodd line\nMaxThreads=9\n\n[B]\n",
       "[Preferences]\n# mine\nSaveTo=\"/v/\"\nMaxThreads=2\nFuture=\"x\"\nodd line\n\n[B]\n"},
      {"blank lines before a value of ours that goes", "[Preferences]\nMaxThreads=4\nFuture=1\n\n\nMaxThreads=9\n",
       "[Preferences]\nSaveTo=\"/v/\"\nMaxThreads=2\nFuture=1\n"},
      {"a byte order mark", "\xEF\xBB\xBFSaveTo=/x/\n", "\xEF\xBB\xBFSaveTo=/x/\n\n" + group},
  };
  for (const Case& k : cases) {
    std::string path = WriteFile(MakeTempDir() + "s.conf", k.file);
    IniSettingsStore store(path, "Preferences");
    auto before = store.load();
    if (before) {
      EXPECT_EQ(before->values.count("SaveTo"), 0u) << k.what;
    }
    ASSERT_TRUE(store.save(saved).ok()) << k.what;
    EXPECT_EQ(ReadFile(path), k.afterSave) << k.what;
    ASSERT_TRUE(store.save(saved).ok()) << k.what;
    EXPECT_EQ(ReadFile(path), k.afterSave) << k.what << " (second save)";
    auto after = store.load();
    ASSERT_TRUE(after.has_value()) << k.what;
    EXPECT_EQ(after->values.at("SaveTo").text, "/v/") << k.what;
  }
}

TEST(IniSettingsStoreTest, NameThatWouldNotReadBackIsRefused) {
  std::string path = WriteFile(MakeTempDir() + "s.conf", "[Other]\nk=v\n");
  IniSettingsStore store(path, "Preferences");
  for (const char* name : {"", "a=b", "[x]", "#x", ";x", " x", "x ", "a\nb"}) {
    EXPECT_FALSE(store.save({{name, int32_t{1}}}).ok()) << name;
    EXPECT_EQ(ReadFile(path), "[Other]\nk=v\n") << name;
  }
}

// A save that fails says which step, on which file, and the system's reason.
TEST(IniSettingsStoreTest, AFailedSaveSaysWhy) {
  std::string folder = MakeTempDir() + "s.conf";
  std::filesystem::create_directories(folder);  // a folder where the file belongs
  IniSettingsStore store(folder, "Preferences");
  platform::Status unreadable = store.save({{"MaxThreads", int32_t{2}}});
  EXPECT_EQ(unreadable.code(), EISDIR);
  EXPECT_EQ(unreadable.message(), "reading " + folder + ": Is a directory");
  EXPECT_EQ(store.save({{"a=b", int32_t{1}}}).message(), "the name \"a=b\" would not read back");

  IniSettingsStore good(MakeTempDir() + "t.conf", "Preferences");
  platform::Status saved = good.save({{"MaxThreads", int32_t{2}}});
  EXPECT_TRUE(saved.ok());
  EXPECT_EQ(saved.message(), "");
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The user's file with a comment, as a full disk met it.
const char kOldFile[] = "# my settings, by hand\n[Preferences]\nMaxThreads=3\nSaveTo=\"/home/me/Films/\"\n";

// Whatever step fails (a full disk halfway through the data, a failed sync,
// no right to create, a rename refused), the old file stays byte for byte,
// nothing is left beside it and the reason names the file and the cause.
TEST(IniSettingsStoreTest, AFailedSaveLeavesTheOldFileByteForByte) {
  using Op = platform::FaultFileSystem::Op;
  struct Case {
    const char* what;
    std::function<void(platform::FaultFileSystem&)> fault;
    const char* step;  // how the reason begins
    const char* words;
  } cases[] = {
      {"disk full mid-write", [](auto& fs) { fs.limitSpace(20); }, "writing ", "No space left on device"},
      {"write fails", [](auto& fs) { fs.failNext(Op::Write, ENOSPC); }, "writing ", "No space left on device"},
      {"sync fails", [](auto& fs) { fs.failNext(Op::Sync, EIO); }, "syncing ", "Input/output error"},
      {"no right to create", [](auto& fs) { fs.failNext(Op::Create, EACCES); }, "creating a file beside ",
       "Permission denied"},
      {"rename refused", [](auto& fs) { fs.failNext(Op::Rename, EXDEV); }, "putting ", "Invalid cross-device link"},
  };
  for (const Case& k : cases) {
    std::string folder = MakeTempDir();
    std::string path = WriteFile(folder + "s.conf", kOldFile);
    platform::FaultFileSystem files;
    k.fault(files);
    IniSettingsStore store(path, "Preferences", files);
    platform::Status status = store.save({{"MaxThreads", int32_t{2}}, {"SaveTo", std::string(200, 'x')}});
    EXPECT_FALSE(status.ok()) << k.what;
    EXPECT_EQ(ReadFile(path), kOldFile) << k.what;
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"s.conf"}) << k.what;
    const std::string& why = status.message();
    EXPECT_EQ(why.rfind(k.step, 0), 0u) << k.what << ": " << why;
    EXPECT_NE(why.find(path), std::string::npos) << k.what << ": " << why;
    EXPECT_NE(why.find(k.words), std::string::npos) << k.what << ": " << why;
  }
}

// The new file is synced before it takes the name and the folder after, so a
// power cut at any point leaves the old file or the new one: here the cut
// comes after a save that worked, and after one whose folder sync failed.
TEST(IniSettingsStoreTest, APowerCutLeavesTheOldFileOrTheNewOne) {
  std::string folder = MakeTempDir();
  std::string path = WriteFile(folder + "s.conf", kOldFile);
  platform::FaultFileSystem files;
  IniSettingsStore store(path, "Preferences", files);
  platform::Status first = store.save({{"MaxThreads", int32_t{2}}});
  ASSERT_TRUE(first.ok()) << first.message();
  std::string saved = ReadFile(path);
  EXPECT_NE(saved, kOldFile);

  std::vector<std::string> log = files.log();
  ASSERT_EQ(log.size(), 3u) << testing::PrintToString(log);
  std::string temporary = log[0].substr(5);
  EXPECT_EQ(log[0], "sync " + temporary);
  EXPECT_EQ(log[1], "rename " + temporary + " " + path);
  EXPECT_EQ(log[2], "syncdir " + folder.substr(0, folder.size() - 1));
  // Beside the file, hidden, under a name nobody can guess ahead.
  EXPECT_EQ(temporary.rfind(folder + ".s.conf.", 0), 0u) << temporary;
  EXPECT_EQ(temporary.size(), (folder + ".s.conf.").size() + 16 + 4) << temporary;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  files.dropUnsyncedData();
  EXPECT_EQ(ReadFile(path), saved);

  // The new name never reached the disk: the cut brings the old file back.
  files.failNext(platform::FaultFileSystem::Op::SyncDirectory, EIO);
  EXPECT_FALSE(store.save({{"MaxThreads", int32_t{5}}}).ok());
  files.dropUnsyncedData();
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"s.conf"});
}

}  // namespace
