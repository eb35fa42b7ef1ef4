#pragma once

#include "ui/QueueListView.h"

#include <QAbstractTableModel>

// The queue rows as Qt's views read them: four columns (Video, Size,
// Progress, Status) over the toolkit-free rows, which stay the one copy of
// the texts. Views ask only for the rows they show, so a long queue costs
// its rows' texts and nothing per cell.
class QueueTableModel : public QAbstractTableModel {
 public:
  QueueTableModel(const QueueListModel& rows, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The list changes its rows between these, so attached views follow.
  void beginAppend();
  void endAppend();
  void beginRemove(int first, int last);
  void endRemove();
  // One cell shows a new text. One cell at a time: a view repaints a single
  // changed cell, where a range may cost it the whole viewport.
  void cellChanged(int row, int column);
  // A cell's text as the user reads it (a status in the user's language).
  QString shownText(int column, const std::string& text) const;

 private:
  const QueueListModel& rows_;
};
