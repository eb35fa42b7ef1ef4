/*
 * Checks ChoiceList, the item list behind each drop-down, and the case-blind text helpers used to
 * sort and match its entries. Tests drive a list through setItems, add, select and userSelect,
 * then read back indexes, texts and tags, while Recorder logs what a ChoiceListObserver is told.
 * Only userSelect calls onChange, but the observer hears program-side changes too. SortedTextSet
 * tests add texts in order and compare the sorted, de-duplicated result. The locale test runs only
 * under a UTF-8 locale.
 */
#include "profiles/ChoiceList.h"
#include "profiles/TextCompare.h"
#include "tests/profiles/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using profiles_test::Show;

// Turns each observer callback into one string, so a test can compare the whole sequence of
// notifications, in order, against a single vector.
class Recorder : public ChoiceListObserver {
 public:
  void itemsChanged(const ChoiceList& list) override { events.push_back("items:" + Show(list)); }
  void selectionChanged(const ChoiceList& list) override { events.push_back("selection:" + list.currentText()); }
  void enabledChanged(const ChoiceList& list) override { events.push_back(list.enabled() ? "on" : "off"); }
  std::vector<std::string> events;
};

TEST(ChoiceListTest, FindIgnoresLetterCaseAndTakesTheFirstItem) {
  ChoiceList list;
  list.setItems({"AAC", "mp3", "aac"});
  // "AAC" at 0 and "aac" at 2 both match case-blind, so find returns the lower index, 0. Only
  // whole texts match, so "ac" and "" give -1, while findExact counts letter case.
  EXPECT_EQ(list.find("aac"), 0);
  EXPECT_EQ(list.find("MP3"), 1);
  EXPECT_EQ(list.find("ac"), -1);
  EXPECT_EQ(list.find(""), -1);
  EXPECT_EQ(list.findExact("aac"), 2);
  EXPECT_EQ(list.findExact("Mp3"), -1);
}

TEST(ChoiceListTest, OnlyTheUsersPickRaisesTheChangeHandler) {
  ChoiceList list;
  std::vector<ChoiceList*> senders;
  list.onChange = [&](ChoiceList* sender) { senders.push_back(sender); };
  list.add("a", 7);
  list.add("b", 9);

  // select moves the selection without calling onChange, which is why senders stays empty.
  list.select(1);
  EXPECT_TRUE(senders.empty());
  EXPECT_EQ(list.currentText(), "b");
  // The number given to add stays with its item as its tag.
  EXPECT_EQ(list.tag(1), 9);

  EXPECT_TRUE(list.userSelect(0));
  EXPECT_TRUE(list.userSelect(0));  // a re-pick is still a pick
  EXPECT_EQ(senders, (std::vector<ChoiceList*>{&list, &list}));

  // Only existing items can be picked.
  EXPECT_FALSE(list.userSelect(2));
  EXPECT_FALSE(list.userSelect(-1));
  // The two refused picks neither call the handler nor move the selection off item 0.
  EXPECT_EQ(senders.size(), 2u);
  EXPECT_EQ(list.itemIndex(), 0);
}

TEST(ChoiceListTest, SelectionOutsideTheItemsOrAfterReplacingThemIsNone) {
  ChoiceList list;
  list.setItems({"x", "y"});
  list.select(1);
  // An index past the end clears the selection rather than being ignored, leaving index -1 and
  // empty text.
  list.select(5);
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(list.currentText(), "");

  list.select(0);
  // Replacing the items drops the selection even though "y" is still offered, and setItems gives
  // item 1 the tag 1.
  list.setItems({"y", "z"});
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(list.tag(1), 1);

  list.select(0);
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.currentText(), "");
}

TEST(ChoiceListTest, ObserverLearnsOfItemsSelectionAndEnabledChanges) {
  ChoiceList list;
  Recorder view;
  list.setObserver(&view);
  list.setItems({"1", "2"});
  list.select(1);
  list.setEnabled(false);
  // The repeated setEnabled(false) adds no second "off", so the observer hears only real changes;
  // clear reports an empty item list and no selection event.
  list.setEnabled(false);
  list.setEnabled(true);
  list.clear();
  EXPECT_EQ(view.events, (std::vector<std::string>{"items:1 2", "selection:2", "off", "on", "items:"}));
}

struct SortCase {
  std::vector<std::string> added;
  std::vector<std::string> sorted;
};

TEST(SortedTextSetTest, SortsAsTextIgnoringCaseAndKeepsTheFirstSpelling) {
  // Numbers and sizes sort as plain text, so "128" precedes "32". Of letter-case variants the
  // first one added is kept: "mp3" stays and "MP3" is dropped. Texts that are not valid UTF-8
  // still sort after "a", and each distinct one is kept once.
  const std::vector<SortCase> cases = {
      {{"64", "128", "32", "96"}, {"128", "32", "64", "96"}},
      {{"640x480", "320x240", "1280x720"}, {"1280x720", "320x240", "640x480"}},
      {{"mp3", "AAC", "aac", "MP3", "Vorbis"}, {"AAC", "mp3", "Vorbis"}},
      {{"b", "A", "c", "B"}, {"A", "b", "c"}},
      // Not valid UTF-8: still held, each distinct byte string once.
      {{"\xff", "\xfe", "\xff", "a"}, {"a", "\xfe", "\xff"}},
  };
  for (const SortCase& c : cases) {
    SortedTextSet set;
    for (const std::string& text : c.added) set.add(text);
    EXPECT_EQ(set.texts(), c.sorted) << "first added: " << c.added.front();
  }
}

TEST(SortedTextSetTest, EqualIgnoringCaseMeansEqualInTheComparison) {
  EXPECT_EQ(CompareTextIgnoringCase("H264", "h264"), 0);
  EXPECT_TRUE(SameTextIgnoringCase("H264", "h264"));
  EXPECT_NE(CompareTextIgnoringCase("h264", "h265"), 0);
  // Byte order would put "B" first.
  EXPECT_LT(CompareTextIgnoringCase("a", "B"), 0);
}

TEST(SortedTextSetTest, LettersBeyondAsciiFoldInAUtf8Locale) {
  std::string name;
  try {
    // std::locale("") throws runtime_error when the environment names a locale the system lacks;
    // the name then stays empty and the test is skipped.
    name = std::locale("").name();
  } catch (const std::runtime_error&) {
  }
  if (name.find("UTF-8") == std::string::npos && name.find("utf8") == std::string::npos)
    GTEST_SKIP() << "the user's locale is not a UTF-8 one: " << name;
  EXPECT_TRUE(SameTextIgnoringCase("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"));  // "Été", "éTÉ"
  ChoiceList list;
  list.setItems({"\xc3\x89t\xc3\xa9"});
  // find uses the same locale-aware folding, so a lower-case spelling reaches the item.
  EXPECT_EQ(list.find("\xc3\xa9t\xc3\xa9"), 0);
}

}  // namespace
