#include "ui/qt/QueueListWidget.h"

#include "ui/qt/Style.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kSizeWidth = 70;
constexpr int kProgressWidth = 60;
constexpr int kStatusMinWidth = 140;
constexpr QRgb kFailure = qRgb(196, 64, 52);
constexpr QRgb kFailureLight = qRgb(248, 222, 219);

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Std(const QString& s) { return s.toUtf8().toStdString(); }

// Draws the Progress cell as a bar with the cell's own text ("37%") on it;
// a job whose status tells of an error gets a bar in the warning colour.
class ProgressDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QString text = index.data().toString();
    QString status = index.siblingAtColumn(3).data().toString();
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
    QRect bar = option.rect.adjusted(3, 3, -3, -3);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(norvale_style::kAccentLight));
    painter->drawRoundedRect(bar, 3, 3);
    QRect filled = bar;
    filled.setWidth(bar.width() * std::clamp(percent, 0, 100) / 100);
    painter->setBrush(QColor(norvale_style::kAccent));
    if (filled.width() > 0) painter->drawRoundedRect(filled, 3, 3);
    // The text reads dark on the empty part of the bar and white on the
    // filled part, whatever the split.
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(bar, Qt::AlignCenter, text);
    painter->setClipRect(filled);
    painter->setPen(Qt::white);
    painter->drawText(bar, Qt::AlignCenter, text);
    painter->restore();
  }
};

}  // namespace

QueueListWidget::QueueListWidget(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(4);
  setHeaderLabels({"Video", "Size", "Progress", "Status"});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setItemDelegateForColumn(2, new ProgressDelegate(this));
  QHeaderView* h = header();
  h->setStretchLastSection(false);
  h->setSectionResizeMode(0, QHeaderView::Fixed);
  h->setSectionResizeMode(1, QHeaderView::Fixed);
  h->setSectionResizeMode(2, QHeaderView::Fixed);
  h->setSectionResizeMode(3, QHeaderView::Interactive);
  h->setMinimumSectionSize(40);
  headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  setColumnWidth(1, kSizeWidth);
  setColumnWidth(2, kProgressWidth);
  setColumnWidth(3, kStatusMinWidth);
  fitNameColumn();
}

void QueueListWidget::fitNameColumn() {
  // The name column takes whatever the fixed columns leave.
  int free = viewport()->width() - kSizeWidth - kProgressWidth - std::max(columnWidth(3), kStatusMinWidth);
  setColumnWidth(0, std::max(free, 80));
}

void QueueListWidget::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  fitNameColumn();
}

void QueueListWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && onDeleteKey) {
    onDeleteKey();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

int QueueListWidget::rowCount() const { return topLevelItemCount(); }

MyVideo* QueueListWidget::rowData(int row) const {
  QTreeWidgetItem* it = topLevelItem(row);
  return it ? reinterpret_cast<MyVideo*>(it->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

std::string QueueListWidget::caption(int row) const { return Std(topLevelItem(row)->text(0)); }

std::string QueueListWidget::subText(int row, int index) const { return Std(topLevelItem(row)->text(index + 1)); }

int QueueListWidget::appendRow(const std::string& caption, const std::vector<std::string>& subTexts, MyVideo* data) {
  auto* item = new QTreeWidgetItem();
  item->setText(0, Text(caption));
  item->setToolTip(0, Text(caption));
  for (size_t i = 0; i < subTexts.size() && i < 3; ++i) item->setText(static_cast<int>(i) + 1, Text(subTexts[i]));
  item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
  addTopLevelItem(item);
  return topLevelItemCount() - 1;
}

void QueueListWidget::deleteRow(int row) { delete takeTopLevelItem(row); }

int QueueListWidget::selectedRow() const {
  const auto selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void QueueListWidget::setCaption(int row, const std::string& text) { topLevelItem(row)->setText(0, Text(text)); }

void QueueListWidget::setSubText(int row, int index, const std::string& text) {
  if (index < 0 || index > 2) return;
  QTreeWidgetItem* it = topLevelItem(row);
  it->setText(index + 1, Text(text));
  if (index == 2) it->setToolTip(3, Text(text));
}

void QueueListWidget::setRowToolTip(int row, const std::string& text) {
  QTreeWidgetItem* it = topLevelItem(row);
  if (!it) return;
  for (int column : {1, 2}) it->setToolTip(column, Text(text));
}

void QueueListWidget::scrollToRow(int row) {
  if (QTreeWidgetItem* it = topLevelItem(row)) scrollToItem(it);
}

void QueueListWidget::beginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void QueueListWidget::endUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0) setUpdatesEnabled(true);
}
