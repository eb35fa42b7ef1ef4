// The batch lists (--files-from, --null) and the shares of them (--shard K/N).
#include "app/FileList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

// Every shard of a list, for several lengths and counts: each file lands in
// exactly one shard, in its list order, and together they are the list. A
// file listed again, by the same name or another spelling of it, takes no
// position: it goes with its first listing, so no two shards get one file.
TEST(Shard, EveryFileInExactlyOneShard) {
  for (size_t length : {0u, 1u, 2u, 7u, 8u, 9u, 100u}) {
    // The files, and for each entry of the list the file it names.
    Names files;
    for (size_t i = 0; i < length; ++i) files.push_back("file" + std::to_string(i % 5) + "-" + std::to_string(i));
    Names list;
    std::vector<size_t> fileOf;
    for (size_t i = 0; i < length; ++i) {
      list.push_back(files[i]);
      fileOf.push_back(i);
      // Every third file again, once by its name and once as "./name",
      // after the next one.
      if (i >= 1 && (i - 1) % 3 == 0) {
        list.insert(list.end(), {files[i - 1], "./" + files[i - 1]});
        fileOf.insert(fileOf.end(), {i - 1, i - 1});
      }
    }
    for (int count : {1, 2, 3, 8, 10, 101}) {
      SCOPED_TRACE("length " + std::to_string(length) + ", shards " + std::to_string(count));
      Names together;
      for (int index = 0; index < count; ++index) {
        // The files at positions index, index + count, … with their repeats.
        Names expected;
        for (size_t e = 0; e < list.size(); ++e)
          if (fileOf[e] % static_cast<size_t>(count) == static_cast<size_t>(index)) expected.push_back(list[e]);
        Names part = TakeShard(list, Shard{index, count});
        EXPECT_EQ(part, expected) << "shard " << index;
        together.insert(together.end(), part.begin(), part.end());
      }
      EXPECT_EQ(together.size(), list.size());
    }
  }
}

// The same file under other spellings, with real files: a folder and back,
// a link to it. They go to one shard, the first spelling's; the next file
// takes the next position, as if the list held each file once.
TEST(Shard, SpellingsOfOneFileGoToOneShard) {
  const std::string dir = testing_support::MakeTempDir("shard");
  const std::string same = testing_support::WriteFile(dir + "a/same.avi", "x");
  const std::string other = testing_support::WriteFile(dir + "a/other.avi", "x");
  ASSERT_EQ(::symlink(same.c_str(), (dir + "link.avi").c_str()), 0);
  const Names list = {same, dir + "a/../a/same.avi", dir + "link.avi", other};
  EXPECT_EQ(TakeShard(list, Shard{0, 2}), (Names{same, dir + "a/../a/same.avi", dir + "link.avi"}));
  EXPECT_EQ(TakeShard(list, Shard{1, 2}), (Names{other}));
}

TEST(Shard, ParsesKOverN) {
  struct Case {
    const char* text;
    bool valid;
    int index = 0, count = 0;
  };
  for (Case c : {Case{"0/1", true, 0, 1}, Case{"3/8", true, 3, 8}, Case{"7/8", true, 7, 8}, Case{"07/08", true, 7, 8},
                 Case{"3/3", false}, Case{"-1/2", false}, Case{"a/b", false}, Case{"0/0", false}, Case{"1", false},
                 Case{"1/", false}, Case{"/2", false}, Case{"", false}, Case{"1/2/3", false}, Case{" 1/2", false},
                 Case{"1/2 ", false}, Case{"+1/2", false}, Case{"1/99999999999", false}}) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<Shard> shard = ParseShard(c.text, &error);
    ASSERT_EQ(shard.has_value(), c.valid) << error;
    if (c.valid) {
      EXPECT_EQ(shard->index, c.index);
      EXPECT_EQ(shard->count, c.count);
    } else {
      EXPECT_NE(error.find("--shard takes K/N"), std::string::npos) << error;
      EXPECT_NE(error.find("'"s + c.text + "'"), std::string::npos) << error;
    }
  }
}

// Names as find and editors write them: blanks, a leading "-", bytes that are
// no UTF-8, Windows line ends, empty lines, no line end at the end.
TEST(FileList, SplitsLinesAndZeroSeparatedNames) {
  struct Case {
    const char* what;
    std::string text;
    bool nul;
    Names names;
  };
  const std::string latin1 = "caf\xe9 cr\xe8me.avi";
  for (const Case& c : {
           Case{"lines", "a.mp4\nb c.mkv\n", false, {"a.mp4", "b c.mkv"}},
           Case{"no end at the end", "a.mp4\nb.mp4", false, {"a.mp4", "b.mp4"}},
           Case{"empty lines skipped", "\n\na.mp4\n\n\nb.mp4\n\n", false, {"a.mp4", "b.mp4"}},
           Case{"leading dash, blanks kept",
                "-v.mp4\n  lead.mp4\ntrail.mp4 \n",
                false,
                {"-v.mp4", "  lead.mp4", "trail.mp4 "}},
           Case{"not UTF-8", latin1 + "\n", false, {latin1}},
           Case{"Windows line ends", "a.mp4\r\nb.mp4\r\n\r\n", false, {"a.mp4", "b.mp4"}},
           Case{"only the last \\r dropped", "a\r\r\nb\rc\n", false, {"a\r", "b\rc"}},
           Case{"zero-separated", "a.mp4\0b c.mkv\0"s, true, {"a.mp4", "b c.mkv"}},
           Case{"newline inside a name", "two\nlines.mp4\0cr\r\0"s, true, {"two\nlines.mp4", "cr\r"}},
           Case{"empty names skipped", "\0\0a\0\0b"s, true, {"a", "b"}},
           Case{"blanks and dash with --null", " -x.mp4 \0"s + latin1, true, {" -x.mp4 ", latin1}},
           Case{"empty", "", false, {}},
           Case{"only line ends", "\n\r\n\n", false, {}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SplitFileList(c.text, c.nul), c.names);
  }
}

TEST(FileList, ReadsAFileOrStandardInput) {
  std::string dir = testing_support::MakeTempDir("lists");
  std::string path = testing_support::WriteFile(dir + "list", "one.mp4\0two\n.mp4\0"s);
  std::string error;
  auto names = ReadFileList(path, true, &error);
  ASSERT_TRUE(names) << error;
  EXPECT_EQ(*names, (Names{"one.mp4", "two\n.mp4"}));

  // "-" is standard input, read to its end.
  int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
  ::close(fd);
  names = ReadFileList("-", true, &error);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ASSERT_TRUE(names) << error;
  EXPECT_EQ(*names, (Names{"one.mp4", "two\n.mp4"}));
}

// A list that cannot be read says which and why.
TEST(FileList, UnreadableListNamesTheFileAndTheReason) {
  std::string dir = testing_support::MakeTempDir("lists");
  struct Case {
    std::string path;
    std::string message;
  };
  // find -print0 output read as lines would cut "a.mp4\0b" to "a.mp4".
  std::string zeros = testing_support::WriteFile(dir + "zeros", "a.mp4\0b.mp4\0"s);
  for (const Case& c :
       {Case{dir + "missing", "cannot open the file list " + dir + "missing: No such file or directory"},
        Case{dir, "cannot read the file list " + dir + ": Is a directory"},
        Case{zeros, "the file list " + zeros + " holds zero bytes; add --null for a list written by find -print0"}}) {
    std::string error;
    EXPECT_FALSE(ReadFileList(c.path, false, &error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
