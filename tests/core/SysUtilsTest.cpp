/*
 * Checks the small system and text helpers the converter relies on, with each test working in its
 * own folder from MakeTempDir or under the temporary home. Several tests are tables of input and
 * expected output. The command-line tests tie three steps together. FillTemplateValues puts values
 * into an argument template, and SplitArguments then cuts the filled text the way a shell would,
 * without expanding anything. ShellJoin and ShellQuote turn an argument list back into text that
 * splits the same way.
 */
#include "core/CommandLine.h"
#include "core/Configuration.h"
#include "core/SysUtils.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::TempHome;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Matching is case-sensitive, and an empty search changes nothing. Inserted text is not searched
// again, so a replacement that holds the search text does not loop.
TEST(ReplaceAllTest, Table) {
  struct Case {
    std::string text, search, replacement, expected;
  } cases[] = {
      {"-i @INPUT@ -i @INPUT@", "@INPUT@", "/v/a.avi", "-i /v/a.avi -i /v/a.avi"},
      {"-i @INPUT@ -i @INPUT@", "@INPUT@", "", "-i  -i "},
      {"abc", "", "x", "abc"},
      {"aaa", "a", "aa", "aaaaaa"},  // the replacement holds the search text: ends
      {"@INPUT@", "@INPUT@", "/v/@INPUT@.avi", "/v/@INPUT@.avi"},
      {"Case case", "case", "X", "Case X"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected) << c.text;
}

TEST(AddTrailingBackslashTest, Table) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"", "/"}, {"/", "/"}, {"/home/u", "/home/u/"}, {"/home/u/", "/home/u/"}}) {
    std::string p = in;
    AddTrailingBackslash(p);
    EXPECT_EQ(p, out) << in;
  }
}

TEST(FileSizeOfTest, MissingEmptyAndLargeSparse) {
  std::string dir = MakeTempDir();
  // A missing file gives -1, which keeps it apart from an empty file's 0.
  EXPECT_EQ(FileSizeOf(dir + "missing"), -1);
  EXPECT_EQ(FileSizeOf(WriteFile(dir + "empty", "")), 0);
  std::string big = dir + "big";
  { std::ofstream f(big); }
  // 5LL << 30 is 5368709120 bytes, past 32 bits, so the size must come back whole.
  fs::resize_file(big, 5LL << 30);  // sparse: no disk space used
  EXPECT_EQ(FileSizeOf(big), 5LL << 30);
  fs::create_symlink(dir + "nowhere", dir + "dangling");
  // A dangling link gives a size of 0 or more, not the -1 of a missing file.
  EXPECT_GE(FileSizeOf(dir + "dangling"), 0);
}

TEST(ReadPipeTest, NeverBlocksAndTerminates) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // An empty pipe returns 0 at once and still gets a terminating zero written into the buffer.
  EXPECT_EQ(ReadPipe(fds[0], buf, sizeof buf), 0);  // empty pipe: at once
  EXPECT_EQ(buf[0], '\0');
  ASSERT_EQ(write(fds[1], "0123456789", 10), 10);
  // With an 8-byte buffer at most 7 bytes are read, so the zero fits: 10 written bytes come out as
  // 7 and then 3.
  EXPECT_EQ(ReadPipe(fds[0], buf, sizeof buf), 7);  // n - 1, then a zero byte
  EXPECT_STREQ(buf, "0123456");
  EXPECT_EQ(ReadPipe(fds[0], buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "789");
  close(fds[0]);
  close(fds[1]);
}

TEST(ShellMoveFileTest, MovesRenamesOnCollisionAndRefusesEmptyTarget) {
  std::string dir = MakeTempDir();
  std::string keep = dir + "keep/";
  fs::create_directories(keep);
  WriteFile(keep + "clip.avi", "old");
  std::string src = WriteFile(dir + "clip.avi", "new");

  // An empty target folder is refused, and the source stays where it was.
  EXPECT_FALSE(ShellMoveFile(src, "", true, true));
  EXPECT_TRUE(fs::exists(src));

  // With renaming on, a name already taken in the target gets " (2)" before the extension, and the
  // existing file is untouched.
  EXPECT_TRUE(ShellMoveFile(src, keep, true, true));
  EXPECT_FALSE(fs::exists(src));
  EXPECT_EQ(ReadFile(keep + "clip.avi"), "old");
  EXPECT_EQ(ReadFile(keep + "clip (2).avi"), "new");

  std::string src2 = WriteFile(dir + "clip.avi", "newer");
  // With the last flag false, the existing file is replaced instead of a new name being chosen.
  EXPECT_TRUE(ShellMoveFile(src2, keep, true, false));  // no rename: replaces
  EXPECT_EQ(ReadFile(keep + "clip.avi"), "newer");

  EXPECT_FALSE(ShellMoveFile(dir + "missing.avi", keep, true, true));
}

TEST(ShellMoveFileTest, MovesAcrossFileSystems) {
  // /dev/shm is normally a tmpfs, so a move there crosses file systems, where a plain rename
  // cannot work. Both the content and the removal of the source are checked.
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system";
  std::string src = WriteFile(MakeTempDir() + "clip.avi", "payload");
  std::string target = "/dev/shm/norvale-move-" + std::to_string(getpid()) + "/";
  fs::create_directories(target);
  bool moved = ShellMoveFile(src, target, true, true);
  std::string content = ReadFile(target + "clip.avi");
  // The target is removed before the checks, so a failed expectation does not leave it behind.
  fs::remove_all(target);
  EXPECT_TRUE(moved);
  EXPECT_EQ(content, "payload");
  EXPECT_FALSE(fs::exists(src));
}

TEST(GetSpecialFolderTest, KindsMapToXdgFolders) {
  std::string path = "unchanged";
  // Kinds without a mapping return false and leave the path as it was.
  for (int kind : {0, 2, 3, 5, 7, 10}) {
    EXPECT_FALSE(GetSpecialFolder(kind, path)) << kind;
    EXPECT_EQ(path, "unchanged");
  }
  // Each mapped kind gives a folder under the temporary home, ending in "/".
  ASSERT_TRUE(GetSpecialFolder(6, path));
  EXPECT_EQ(path, TempHome() + "/.local/share/");
  ASSERT_TRUE(GetSpecialFolder(8, path));
  EXPECT_EQ(path, TempHome() + "/Videos/");
  ASSERT_TRUE(GetSpecialFolder(4, path));
  EXPECT_EQ(path, TempHome() + "/Documents/");
  ASSERT_TRUE(GetSpecialFolder(1, path));
  EXPECT_EQ(path, TempHome() + "/Desktop/");
}

TEST(IsAdminTest, SuperuserAndAdministrativeGroupsAreAdmin) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change users";
  EXPECT_TRUE(IsAdmin());
  const group* sudo = getgrnam("sudo");
  if (!sudo) GTEST_SKIP() << "no sudo group here";
  // An ordinary user, in a child: with the sudo group, then without any.
  auto adminAs = [](std::vector<gid_t> groups) {
    // The check runs in a forked child, because giving up root cannot be undone in this process.
    // The exit code carries the answer: 1 for admin, 0 for not, 2 if switching user failed.
    pid_t pid = fork();
    if (pid == 0) {
      bool ok = setgroups(groups.size(), groups.data()) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
      _exit(!ok ? 2 : IsAdmin() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(adminAs({sudo->gr_gid}), 1);
  // A non-root user with no supplementary groups must not count as admin.
  EXPECT_EQ(adminAs({}), 0);
}

TEST(MessageBoxTest, CaptionsAndFormatting) {
  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes use(&boxes);
  // The format is applied once, so the % in the argument shows as it is.
  ShowWarning("%s", "100% sure");
  ShowNotice("Debug log turned ON - writing to %s", "/x/log.txt");
  ShowDebugMessage("Debug log is written to:\n%s", "/x/");
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].caption, "Norvale Warning");
  EXPECT_EQ(boxes.boxes[0].text, "100% sure");
  EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
  EXPECT_EQ(boxes.boxes[1].caption, "Norvale Notice");
  EXPECT_EQ(boxes.boxes[1].text, "Debug log turned ON - writing to /x/log.txt");
  // Each kind of box has its own caption, and the debug message box is checked by caption alone.
  EXPECT_EQ(boxes.boxes[2].caption, "Norvale DEBUG");
}

TEST(CommandLineTest, SplitsLikeAShellWithoutExpanding) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
  } cases[] = {
      {"-i @INPUT@  -c:v libx264\t@OUTPUT@", {"-i", "@INPUT@", "-c:v", "libx264", "@OUTPUT@"}},
      {"-vf \"scale=1:2,pad=aspect='16:9'\" -y", {"-vf", "scale=1:2,pad=aspect='16:9'", "-y"}},
      {"'$HOME `x`' a\\ b \"q\\\"\\\\\"", {"$HOME `x`", "a b", "q\"\\"}},
      {"a\"b\"'c'", {"abc"}},
      {"''", {""}},
      {"", {}},
  };
  // Runs of spaces and tabs separate arguments. Double quotes group text and allow backslash
  // escapes, single quotes take everything literally, and quoted pieces next to each other join
  // into one word. '' gives one empty argument, and an empty text gives none.
  for (const Case& c : cases) {
    auto args = SplitArguments(c.text);
    ASSERT_TRUE(args.has_value()) << c.text;
    EXPECT_EQ(*args, c.args) << c.text;
  }
  // An unclosed quote of either kind gives no value at all, not a partial list.
  EXPECT_FALSE(SplitArguments("-vf \"open").has_value());
  EXPECT_FALSE(SplitArguments("'open").has_value());
}

TEST(CommandLineTest, FilledValuesStayInsideTheirArgument) {
  const std::string v = "a b\"c'd\\e";  // a b"c'd\e
  struct Case {
    const char* what;
    std::string text;
    std::string value;
    std::vector<std::string> args;
  } cases[] = {
      {"alone, outside quotes", "-s @R@ -y", v, {"-s", v, "-y"}},
      {"inside a word, outside quotes", "x@R@y", v, {"x" + v + "y"}},
      {"inside double quotes", "-vf \"scale=s=@R@:a=b\" -y", v, {"-vf", "scale=s=" + v + ":a=b", "-y"}},
      {"inside single quotes", "-vf 'pad=@R@' -y", v, {"-vf", "pad=" + v, "-y"}},
      {"blanks of every kind", "@R@", "a\tb\nc\rd", {"a\tb\nc\rd"}},
      {"empty, alone", "-s @R@ -y", "", {"-s", "", "-y"}},
      {"empty, inside quotes", "\"a@R@b\" 'c@R@d'", "", {"ab", "cd"}},
      {"after a backslash that stands for itself in double quotes", "\"\\@R@\"", "\"x", {"\\\"x"}},
      {"escaped outside quotes: no placeholder", "\\@R@", v, {"@R@"}},
      {"a value holding a placeholder is not filled again", "@R@ @A@", "@A@", {"@A@", "4:3"}},
      {"the shipped aspect form, quotes for ffmpeg's filter inside double quotes",
       "-vf \"pad=aspect=\\'@R@\\'\"",
       v,
       {"-vf", "pad=aspect=\\'" + v + "\\'"}},
  };
  for (const Case& c : cases) {
    // The value must be quoted for the place it lands in, so that after splitting it sits whole
    // inside its argument. For example, "-s @R@ -y" with a b"c'd\e splits to -s, that exact value,
    // and -y. Inserted values are not scanned again, so a value of @A@ stays @A@.
    std::string filled = FillTemplateValues(c.text, {{"@R@", c.value}, {"@A@", "4:3"}});
    auto args = SplitArguments(filled);
    ASSERT_TRUE(args.has_value()) << c.what << ": " << filled;
    EXPECT_EQ(*args, c.args) << c.what << ": " << filled;
  }

  // Ordinary values go in as they are, so commands read as before.
  const std::string shipped = "-s @R@ -vf \"scale=s=@R@:force_original_aspect_ratio=decrease,pad=aspect=\\'@A@\\'\"";
  // Values without special characters go in bare, so the shipped command text reads as written.
  EXPECT_EQ(FillTemplateValues(shipped, {{"@R@", "1280x720"}, {"@A@", "16:9"}}),
            "-s 1280x720 -vf \"scale=s=1280x720:force_original_aspect_ratio=decrease,pad=aspect=\\'16:9\\'\"");
}

TEST(CommandLineTest, QuotedArgumentsSurviveAShellRoundTrip) {
  std::vector<std::string> args = {"ffmpeg", "-i", "/v/it's a $file; `rm`\n.avi", "-", "plain-arg", ""};
  // Splitting the joined text gives back the same list, including a quote, $, a backtick, a
  // newline, a lone "-" and an empty argument.
  EXPECT_EQ(SplitArguments(ShellJoin(args)), args);
  EXPECT_EQ(ShellQuote("plain/path-1.mp4"), "plain/path-1.mp4");
  // A plain path is left unquoted, while one with a space is wrapped in single quotes.
  EXPECT_EQ(ShellQuote("a b"), "'a b'");
}

}  // namespace
