#pragma once

#include "platform/MessageBoxes.h"
#include "ui/MainWindowView.h"
#include "ui/QueueListView.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The window as the headless mode shows it: the queue list on a terminal.
// On a terminal every file that ended is printed once, for good, and under
// those lines the files being converted and the status line are redrawn in
// place (never more lines than files run at once, plus one, so a batch of
// thousands fits any terminal; waiting files are counted on the status line).
// Otherwise every change of a row's status is one line ("clip.avi:
// Converting").
//
// It is the run's message boxes too: they go to messages (standard error),
// and on a terminal above the live lines, where the next redraw would
// otherwise clear them.
class HeadlessView : public MainWindowView, public platform::MessageBoxes {
 public:
  // live: redraw in place; by default when out is a terminal.
  explicit HeadlessView(FILE* out);
  HeadlessView(FILE* out, bool live, FILE* messages = stderr);

  void show(platform::BoxIcon icon, const std::string& caption, const std::string& text) override;

  QueueListView& queueList() override { return list_; }
  bool placeholderVisible() const override { return false; }
  void setPlaceholderVisible(bool) override {}
  void setDeleteEnabled(bool) override {}
  std::string saveToText() const override { return saveTo_; }
  void setSaveToText(const std::string& text) override { saveTo_ = text; }
  int clientHeight() const override { return 432; }
  void setClientHeight(int) override {}
  bool advancedVisible() const override { return true; }
  void setAdvancedVisible(bool) override {}
  int advancedLabelBottom() const override { return 311; }
  void setAdvancedLabelUnderlined(bool) override {}
  std::optional<std::vector<std::string>> chooseFiles(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void showAlert(const std::string& caption, const std::string& text, int) override;
  void setAlertCloseDelay(int) override {}
  void activate() override {}
  void closeWindow() override {}
  void showSettingsDialog() override {}
  void showHelp(const std::string&) override {}
  void showAboutDialog() override {}
  // Nobody is there to answer: the cautious answer.
  bool ask(const std::string&, const std::string&, const std::string&) override { return false; }
  void showDetails(const std::string&, const std::string&) override {}
  std::optional<std::string> askText(const std::string&, const std::string&) override { return std::nullopt; }
  // On a terminal, the line under the rows.
  void setStatusLine(const std::string& text) override;
  void setWindowCaption(const std::string&) override {}

  QueueListModel& model() { return list_; }
  // Whether the job of a row has ended, asked of the logic: the list keeps
  // only its rows' job ids. Unset, no row has ended.
  std::function<bool(int row)> rowEnded;
  // Draws the final state (the live display leaves the rows in place).
  void finish();

 private:
  void rowChanged(int row);
  // Prints a line that stays, on stream, above the live lines.
  void printAbove(FILE* stream, const std::string& line);
  void redraw();
  void printRow(int row);

  FILE* out_;
  FILE* messages_;
  bool live_;
  QueueListModel list_;
  std::vector<std::string> lastStatus_;
  std::vector<bool> printedForGood_;  // live: the ended rows already printed above the live lines
  size_t firstUnprinted_ = 0;         // live: every row before it is printed for good
  int drawnLines_ = 0;                // live: lines of the last redraw, to go back over
  std::string statusLine_;
  std::string saveTo_;
};
