// The headless mode's live display on a terminal: a long batch must fit the
// screen, since a redraw can only go back over lines that are still on it.
#include "app/HeadlessView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(HeadlessViewTest, EndedFilesArePrintedOnceAndOnlyRunningOnesAreRedrawn) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(out, nullptr);
  std::vector<bool> ended(200, false);
  {
    HeadlessView view(out, /*live=*/true);
    view.rowEnded = [&ended](int row) { return ended.at(static_cast<size_t>(row)); };
    QueueListView& list = view.queueList();
    for (int i = 0; i < 200; ++i) list.appendRow("clip" + std::to_string(i) + ".avi", {"1 MB", "", "Queued"}, i + 1);
    // Files end one after another while the next two convert.
    for (int i = 0; i < 198; ++i) {
      list.setSubText(i, 2, "Converting");
      list.setSubText(i, 1, "50%");
      view.setStatusLine(std::to_string(i) + " of 200 converted");
      ended[static_cast<size_t>(i)] = true;
      list.setSubText(i, 2, "Done");
    }
    list.setSubText(198, 2, "Converting");
    view.finish();
  }
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);

  // Each ended file has one line saying so (while it ran it was redrawn).
  std::vector<int> doneLines(200, 0);
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    size_t name = line.find("clip");
    if (name != std::string::npos && line.size() >= 4 && line.compare(line.size() - 4, 4, "Done") == 0)
      ++doneLines[static_cast<size_t>(std::stoi(line.substr(name + 4)))];
  }
  for (int i = 0; i < 198; ++i) EXPECT_EQ(doneLines[static_cast<size_t>(i)], 1) << i;
  EXPECT_EQ(Count(text, "clip199.avi"), 0u);  // waiting: counted on the status line only
  EXPECT_GT(Count(text, "clip198.avi"), 0u);
  // No redraw ever went back over more than the running file and the status
  // line, however many files the batch holds.
  for (size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    size_t end = text.find_first_not_of("0123456789", at + 2);
    if (end != std::string::npos && text[end] == 'A') {
      EXPECT_LE(std::stoi(text.substr(at + 2, end - at - 2)), 2);
    }
  }
}

// What a terminal shows after text: lines, the cursor moved up ("ESC[nA"),
// and cleared to the end of the screen ("ESC[J") or the line ("ESC[2K").
std::vector<std::string> Screen(const std::string& text) {
  std::vector<std::string> lines(1);
  size_t cursor = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\x1b[") == 0) {
      size_t end = text.find_first_not_of("0123456789", at + 2);
      const char command = text[end];
      const int n = end > at + 2 ? std::stoi(text.substr(at + 2, end - at - 2)) : 0;
      if (command == 'A') cursor -= static_cast<size_t>(n);
      if (command == 'J') lines.resize(cursor + 1), lines[cursor].clear();
      if (command == 'K') lines[cursor].clear();
      at = end;
    } else if (text[at] == '\n') {
      if (++cursor == lines.size()) lines.emplace_back();
    } else {
      lines[cursor] += text[at];
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// A message during a live display (the batch's duplicates, a message box)
// stays on the screen above the live lines, which are drawn once below it.
TEST(HeadlessViewTest, AMessageStaysAboveTheLiveLines) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(out, nullptr);
  {
    HeadlessView view(out, /*live=*/true, /*messages=*/out);
    view.queueList().appendRow("clip.avi", {"1 MB", "10%", "Converting"}, 1);
    view.setStatusLine("0 of 1 done");
    view.showAlert("Norvale", "Converting for Apple iPad", 0);
    view.queueList().setSubText(0, 1, "30%");
    view.show(platform::BoxIcon::Warning, "Norvale Warning",
              "\"a.avi\" is already in the list and was not added again.");
    view.queueList().setSubText(0, 1, "60%");
  }
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  const std::vector<std::string> screen = Screen(text);
  ASSERT_EQ(screen.size(), 4u) << text;
  EXPECT_EQ(screen[0], "Norvale: Converting for Apple iPad");
  EXPECT_EQ(screen[1], "Norvale Warning: \"a.avi\" is already in the list and was not added again.");
  EXPECT_NE(screen[2].find("60%"), std::string::npos) << screen[2];
  EXPECT_EQ(screen[3], "0 of 1 done");
}

}  // namespace
