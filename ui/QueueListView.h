#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// What the main window's logic needs of its queue list: rows with a caption
// (column 0), three sub-texts (Size, Progress, Status) and the key the logic
// made the row with, its job's id. The list holds no jobs: whoever wants a
// row's job asks the logic for it by that key (TFormMain::rowData), so the
// widgets know nothing of the engine. The Qt list, the terminal and tests
// implement it.
class QueueListView {
 public:
  virtual ~QueueListView() = default;

  virtual int rowCount() const = 0;
  // The row's key: its job's id, 0 for a row made without a job.
  virtual int32_t rowKey(int row) const = 0;
  // The row showing job id, -1 when none does. Called for every progress
  // report, so it must not look through the rows.
  virtual int rowOfJob(int32_t id) const = 0;
  virtual std::string caption(int row) const = 0;
  // Sub-text 0 (Size), 1 (Progress) or 2 (Status).
  virtual std::string subText(int row, int index) const = 0;

  // Returns the new row's index. key is the row's job id (0: none).
  virtual int appendRow(const std::string& caption, const std::vector<std::string>& subTexts, int32_t key) = 0;
  // Deletes rows first .. first + count - 1 in one step: clearing thousands
  // of rows one at a time would move the rows after them thousands of times.
  virtual void deleteRows(int first, int count) = 0;
  // The selected row, -1 when none. Removing the selected row leaves none
  // selected: the window's logic decides where the selection goes.
  virtual int selectedRow() const = 0;
  // Selects row (none for -1).
  virtual void selectRow(int row) = 0;
  virtual void setCaption(int row, const std::string& text) = 0;
  virtual void setSubText(int row, int index, const std::string& text) = 0;

  // The text shown when the pointer rests on a row (a running file's speed
  // and time left); lists without pointers may ignore it.
  virtual void setRowToolTip(int /*row*/, const std::string& /*text*/) {}
  // Scrolls so that row is in view.
  virtual void scrollToRow(int /*row*/) {}
  // Keeps the converting row in view as the queue moves on: like scrollToRow,
  // but a list the user has scrolled away from the row followed so far is
  // left where the user put it.
  virtual void followRow(int row) { scrollToRow(row); }
};

// Plain rows in memory: the headless mode's list, the tests' recorder and the
// storage behind the Qt list. onChange, when set, is told of every change
// (row index, or -1 for a removal). rows is for reading; changes go through
// the interface, which keeps the job index in step.
class QueueListModel : public QueueListView {
 public:
  struct Row {
    std::string caption;
    std::vector<std::string> subTexts;
    int32_t key = 0;
    std::string toolTip;
  };

  int rowCount() const override { return static_cast<int>(rows.size()); }
  int32_t rowKey(int row) const override { return rows.at(static_cast<size_t>(row)).key; }
  int rowOfJob(int32_t id) const override;
  std::string caption(int row) const override { return rows.at(static_cast<size_t>(row)).caption; }
  std::string subText(int row, int index) const override;
  int appendRow(const std::string& caption, const std::vector<std::string>& subTexts, int32_t key) override;
  void deleteRows(int first, int count) override;
  int selectedRow() const override { return selected; }
  void selectRow(int row) override { selected = row >= 0 && row < rowCount() ? row : -1; }
  void setCaption(int row, const std::string& text) override;
  void setSubText(int row, int index, const std::string& text) override;
  void setRowToolTip(int row, const std::string& text) override { rows.at(static_cast<size_t>(row)).toolTip = text; }
  void scrollToRow(int row) override { scrolledTo = row; }

  std::vector<Row> rows;
  int selected = -1;
  int scrolledTo = -1;
  std::function<void(int row)> onChange;

 private:
  void rebuildIndex() const;
  // Job id -> row. Appending keeps it; a removal in the middle shifts later
  // rows, so it is rebuilt once at the next lookup instead of
  // at every removal (clearing many rows stays linear).
  mutable std::unordered_map<int32_t, int> index_;
  mutable bool indexStale_ = false;
};
