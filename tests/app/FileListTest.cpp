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
// exactly one shard, in its list order, shards differ in size by at most one,
// and together they are the list. Duplicate names count as separate files.
TEST(Shard, EveryFileInExactlyOneShard) {
  for (size_t length : {0u, 1u, 2u, 7u, 8u, 9u, 100u}) {
    Names list;
    for (size_t i = 0; i < length; ++i) list.push_back("file" + std::to_string(i % 5) + "-" + std::to_string(i));
    if (length > 3) list[3] = list[1];  // the same path twice
    for (int count : {1, 2, 3, 8, 10, 101}) {
      SCOPED_TRACE("length " + std::to_string(length) + ", shards " + std::to_string(count));
      std::map<std::string, int> seen;
      size_t total = 0;
      size_t smallest = length, largest = 0;
      for (int index = 0; index < count; ++index) {
        Names part = TakeShard(list, Shard{index, count});
        total += part.size();
        smallest = std::min(smallest, part.size());
        largest = std::max(largest, part.size());
        // In list order: the shard's n-th file is the list's (index + n*count)-th.
        for (size_t n = 0; n < part.size(); ++n) {
          size_t position = static_cast<size_t>(index) + n * static_cast<size_t>(count);
          ASSERT_LT(position, list.size());
          EXPECT_EQ(part[n], list[position]);
          ++seen[part[n]];
        }
      }
      EXPECT_EQ(total, list.size());
      std::map<std::string, int> expected;
      for (const std::string& name : list) ++expected[name];
      EXPECT_EQ(seen, expected);
      if (length > 0) {
        EXPECT_LE(largest - smallest, 1u);
      }
    }
  }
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
