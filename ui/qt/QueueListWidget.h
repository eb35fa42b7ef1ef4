#pragma once

#include "ui/QueueListView.h"

#include <QTreeView>

#include <array>
#include <functional>

class QueueTableModel;

// The queue list: one row per job with its name, size, progress (drawn as a
// bar, its text kept as "37%") and status. A view over QueueTableModel with
// rows of one height, so only the rows in sight are laid out and painted and
// a change repaints its own cells: ten thousand queued files cost their
// texts, not a widget item per cell.
class QueueListWidget : public QTreeView, public QueueListView {
 public:
  explicit QueueListWidget(QWidget* parent);

  int rowCount() const override;
  int32_t rowKey(int row) const override;
  int rowOfJob(int32_t id) const override;
  std::string caption(int row) const override;
  std::string subText(int row, int index) const override;
  int appendRow(const std::string& caption, const std::vector<std::string>& subTexts, int32_t key) override;
  void deleteRows(int first, int count) override;
  int selectedRow() const override;
  void selectRow(int row) override;
  void setCaption(int row, const std::string& text) override;
  void setSubText(int row, int index, const std::string& text) override;
  void setRowToolTip(int row, const std::string& text) override;
  void scrollToRow(int row) override;
  void followRow(int row) override;

  // The Delete key on the list.
  std::function<void()> onDeleteKey;

 protected:
  // A changed cell only repaints itself, placed in constant time from its
  // row number. QTreeView would measure row 0 again at each of its changes
  // (a few hundred microseconds) and find a row by walking its rows from the
  // last one it placed, most of the list when ten running rows report in
  // turn. Rows here are flat, one line high and never change height.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fitColumns();
  void fitColumnsSoon();
  int cellWidth(int column, const std::string& text) const;
  void noteWidths(int row);
  // A cell shows text: its column grows if that is now its widest.
  void growWidth(int column, const std::string& text);
  QueueListModel rows_;
  QueueTableModel* model_;
  int rowHeight_ = 0;         // every row's, once measured
  int32_t followedJob_ = -1;  // the job whose row followRow last showed
  // The widest shown text in each column; after a removal they are measured
  // again, at most once per turn of the event loop.
  std::array<int, 4> widest_ = {};
  bool widthsStale_ = false;
  // Measured once per font and style (-1: not yet).
  mutable int cellMargins_ = -1;
  mutable std::array<int, 256> charWidths_ = {};
  bool fitPending_ = false;
};
