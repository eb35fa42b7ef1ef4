#include "ui/qt/QueueListWidget.h"

#include "ui/qt/QueueTableModel.h"
#include "ui/qt/Style.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// The least widths: the columns grow with their texts.
constexpr int kSizeWidth = 70;
constexpr int kProgressWidth = 60;
constexpr int kStatusMinWidth = 140;
constexpr QRgb kFailure = qRgb(196, 64, 52);
constexpr QRgb kFailureLight = qRgb(248, 222, 219);

// Draws the Progress cell as a bar with the cell's own text ("37%") on it;
// a job whose status tells of an error gets a bar in the warning colour.
class ProgressDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QString text = index.data().toString();
    // The status as the code wrote it (English), not as it is shown.
    QString status = index.siblingAtColumn(3).data(Qt::UserRole).toString();
    bool failed = status.startsWith("Error") || status == "Stopped";
    if (failed) {
      // An empty red bar: the job ended without a file, and no percentage
      // suggests otherwise.
      painter->save();
      if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
      QRect bar = option.rect.adjusted(3, 3, -4, -4);
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(QColor(kFailure), 1));
      painter->setBrush(QColor(kFailureLight));
      painter->drawRoundedRect(bar, 3, 3);
      painter->restore();
      return;
    }
    if (text.isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    int percent = text.left(text.indexOf('%')).toInt();

    painter->save();
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
    // As high as the row, so the text lies inside the bar.
    QRect bar = option.rect.adjusted(3, 1, -3, -1);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(norvale_style::kAccentLight));
    painter->drawRoundedRect(bar, 3, 3);
    QRect filled = bar;
    filled.setWidth(bar.width() * std::clamp(percent, 0, 100) / 100);
    painter->setBrush(QColor(norvale_style::kAccent));
    if (filled.width() > 0) painter->drawRoundedRect(filled, 3, 3);
    // Each part of the text in the colour that reads on the bar beneath it:
    // dark on the empty part, white on the filled one. Each is drawn only
    // over its own part; white drawn over dark would keep a dark rim that
    // makes a full bar's "100%" a smudge.
    QRect empty = bar;
    empty.setLeft(filled.width() > 0 ? filled.right() + 1 : bar.left());
    painter->setClipRect(empty);
    painter->setPen(QColor(norvale_style::kText));
    painter->drawText(bar, Qt::AlignCenter, text);
    if (filled.width() > 0) {
      painter->setClipRect(filled);
      painter->setPen(Qt::white);
      painter->drawText(bar, Qt::AlignCenter, text);
    }
    painter->restore();
  }
};

}  // namespace

QueueListWidget::QueueListWidget(QWidget* parent) : QTreeView(parent), model_(new QueueTableModel(rows_, this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setItemDelegateForColumn(2, new ProgressDelegate(this));
  QHeaderView* h = header();
  h->setStretchLastSection(false);
  for (int column = 0; column < 4; ++column) h->setSectionResizeMode(column, QHeaderView::Fixed);
  h->setMinimumSectionSize(40);
  fitColumns();
}

// The shown text's width in a cell, its margins included.
int QueueListWidget::cellWidth(int column, const std::string& text) const {
  if (text.empty()) return 0;
  if (cellMargins_ < 0) {
    cellMargins_ = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;
    charWidths_.fill(-1);
  }
  QString shown = model_->shownText(column, text);
  // Every row is measured as it comes (ten thousand dropped files): the
  // advances of Latin-1 characters are looked up and added, which never
  // falls short of the shaped width by more than kerning's pixel or two;
  // other texts are shaped whole.
  int width = 0;
  for (QChar c : shown) {
    if (c.unicode() > 0xFF) return fontMetrics().horizontalAdvance(shown) + cellMargins_;
    int& advance = charWidths_[c.unicode()];
    if (advance < 0) advance = fontMetrics().horizontalAdvance(c);
    width += advance;
  }
  return width + cellMargins_;
}

void QueueListWidget::noteWidths(int row) {
  widest_[0] = std::max(widest_[0], cellWidth(0, rows_.caption(row)));
  widest_[1] = std::max(widest_[1], cellWidth(1, rows_.subText(row, 0)));
  widest_[3] = std::max(widest_[3], cellWidth(3, rows_.subText(row, 2)));
}

void QueueListWidget::growWidth(int column, const std::string& text) {
  int width = cellWidth(column, text);
  if (width <= widest_[static_cast<size_t>(column)]) return;
  widest_[static_cast<size_t>(column)] = width;
  fitColumns();
}

// Each column as wide as its widest text (its header's at least): the
// numbers are never cut, the status takes whatever room is left over, and
// when the room is short the status comes before the name, which keeps a
// third of the room (the whole name is in its tooltip).
void QueueListWidget::fitColumns() {
  if (widthsStale_) {
    widthsStale_ = false;
    widest_ = {};
    for (int row = 0; row < rows_.rowCount(); ++row) noteWidths(row);
  }
  QHeaderView* h = header();
  auto wanted = [&](int column, int least) {
    return std::max({widest_[static_cast<size_t>(column)], h->sectionSizeHint(column), least});
  };
  int size = wanted(1, kSizeWidth);
  int progress = kProgressWidth;  // "100%" and its bar
  int available = std::max(viewport()->width() - size - progress, 2 * 40);
  int nameWanted = wanted(0, 80);
  int nameLeast = std::min(nameWanted, std::max(80, available / 3));
  int status = std::min(wanted(3, kStatusMinWidth), available - nameLeast);
  int name = std::max(nameLeast, std::min(nameWanted, available - status));
  setColumnWidth(0, name);
  setColumnWidth(1, size);
  setColumnWidth(2, progress);
  // A list too narrow for its columns (or not laid out yet) scrolls sideways.
  setColumnWidth(3, std::max(available - name, kStatusMinWidth));
}

void QueueListWidget::fitColumnsSoon() {
  // Rows go in runs (clearing the finished ones may remove hundreds of
  // runs): the widest texts are measured again once, after all of them.
  if (fitPending_) return;
  fitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    fitPending_ = false;
    fitColumns();
  });
}

void QueueListWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // Screen readers hear of changes through the base class.
  if (topLeft != bottomRight || !topLeft.isValid() || QAccessible::isActive()) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  if (!isVisible()) return;
  if (rowHeight_ <= 0) rowHeight_ = indexRowSizeHint(model_->index(0, 0));
  int y = topLeft.row() * rowHeight_ - verticalOffset();
  if (y + rowHeight_ <= 0 || y >= viewport()->height()) return;  // out of sight
  int column = topLeft.column();
  viewport()->update(QRect(columnViewportPosition(column), y, columnWidth(column), rowHeight_));
}

void QueueListWidget::changeEvent(QEvent* event) {
  // The row height follows the font and the style.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    rowHeight_ = 0;
    cellMargins_ = -1;  // and the character widths with them
    widthsStale_ = true;
    fitColumnsSoon();
  }
  QTreeView::changeEvent(event);
}

void QueueListWidget::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  fitColumns();
}

void QueueListWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && onDeleteKey) {
    onDeleteKey();
    return;
  }
  QTreeView::keyPressEvent(event);
}

int QueueListWidget::rowCount() const { return rows_.rowCount(); }

int32_t QueueListWidget::rowKey(int row) const { return row >= 0 && row < rows_.rowCount() ? rows_.rowKey(row) : 0; }

int QueueListWidget::rowOfJob(int32_t id) const { return rows_.rowOfJob(id); }

std::string QueueListWidget::caption(int row) const { return rows_.caption(row); }

std::string QueueListWidget::subText(int row, int index) const { return rows_.subText(row, index); }

int QueueListWidget::appendRow(const std::string& caption, const std::vector<std::string>& subTexts, int32_t key) {
  model_->beginAppend();
  int row = rows_.appendRow(caption, subTexts, key);
  model_->endAppend();
  std::array<int, 4> before = widest_;
  noteWidths(row);
  if (widest_ != before) fitColumns();
  return row;
}

void QueueListWidget::deleteRows(int first, int count) {
  if (count <= 0) return;
  // Left alone, the view would move the selection to a neighbour, often a
  // converting row that the next Delete would then offer to stop.
  auto removed = [&](int row) { return row >= first && row < first + count; };
  if (removed(selectedRow()) || removed(currentIndex().row())) selectionModel()->clear();
  model_->beginRemove(first, first + count - 1);
  rows_.deleteRows(first, count);
  model_->endRemove();
  widthsStale_ = true;
  fitColumnsSoon();
}

int QueueListWidget::selectedRow() const {
  const QModelIndexList selected = selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void QueueListWidget::selectRow(int row) {
  if (row < 0 || row >= rows_.rowCount()) {
    selectionModel()->clear();
    return;
  }
  QModelIndex index = model_->index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void QueueListWidget::setCaption(int row, const std::string& text) {
  if (rows_.caption(row) == text) return;
  rows_.setCaption(row, text);
  model_->cellChanged(row, 0);
  growWidth(0, text);
}

void QueueListWidget::setSubText(int row, int index, const std::string& text) {
  if (index < 0 || index > 2 || rows_.subText(row, index) == text) return;
  rows_.setSubText(row, index, text);
  // The Progress bar is drawn from the status too (red when it failed).
  model_->cellChanged(row, index + 1);
  if (index == 2) model_->cellChanged(row, 2);
  if (index != 1) growWidth(index + 1, text);
}

void QueueListWidget::setRowToolTip(int row, const std::string& text) {
  // Tooltips are read from the model when the pointer rests, so changing one
  // repaints nothing (running rows get a new one at every report).
  if (row >= 0 && row < rows_.rowCount()) rows_.setRowToolTip(row, text);
}

void QueueListWidget::scrollToRow(int row) {
  if (row >= 0 && row < rows_.rowCount()) scrollTo(model_->index(row, 0));
}

void QueueListWidget::followRow(int row) {
  if (row < 0 || row >= rows_.rowCount()) return;
  // Rows move when others are removed, so the row followed so far is found
  // by its job. Out of sight means the user scrolled elsewhere in a long
  // queue: pulling the list back at every new job would take it away.
  int followed = followedJob_ >= 0 ? rows_.rowOfJob(followedJob_) : -1;
  bool inSight = followed < 0 || viewport()->rect().intersects(visualRect(model_->index(followed, 0)));
  followedJob_ = rows_.rowKey(row) != 0 ? rows_.rowKey(row) : -1;
  if (inSight) scrollTo(model_->index(row, 0));
}
