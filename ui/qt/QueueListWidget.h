#pragma once

#include "ui/QueueListView.h"

#include <QTreeWidget>

#include <functional>

// The queue list: one row per job with its name, size, progress (drawn as a
// bar, its text kept as "37%") and status.
class QueueListWidget : public QTreeWidget, public QueueListView {
 public:
  explicit QueueListWidget(QWidget* parent);

  int rowCount() const override;
  MyVideo* rowData(int row) const override;
  std::string caption(int row) const override;
  std::string subText(int row, int index) const override;
  int appendRow(const std::string& caption, const std::vector<std::string>& subTexts, MyVideo* data) override;
  void deleteRow(int row) override;
  int selectedRow() const override;
  void setCaption(int row, const std::string& text) override;
  void setSubText(int row, int index, const std::string& text) override;
  void beginUpdate() override;
  void endUpdate() override;
  void setRowToolTip(int row, const std::string& text) override;
  void scrollToRow(int row) override;

  // The Delete key on the list.
  std::function<void()> onDeleteKey;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fitNameColumn();
  int updateDepth_ = 0;
};
