#include "ui/qt/QueueTableModel.h"

#include "ui/StatusText.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

constexpr int kColumns = 4;
constexpr int kSizeColumn = 1;
constexpr int kStatusColumn = 3;
// As an int, the form every Qt 6 view and header reads.
const QVariant kRightAligned(static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

QueueTableModel::QueueTableModel(const QueueListModel& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int QueueTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.rowCount(); }

int QueueTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant QueueTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.rowCount()) return {};
  const QueueListModel::Row& row = rows_.rows[static_cast<size_t>(index.row())];
  int column = index.column();
  auto cell = [&] { return column == 0 ? row.caption : rows_.subText(index.row(), column - 1); };
  // The list keeps the English status, which the code compares; the user
  // reads it in the language of the translation (Qt::UserRole gives it as kept).
  auto shown = [&] { return shownText(column, cell()); };
  switch (role) {
    case Qt::UserRole:
      return Text(cell());
    case Qt::DisplayRole:
      return shown();
    case Qt::ToolTipRole:
      // The name and the status may be cut short by the column; the
      // numbers' tooltip is the running file's speed and time left.
      if (column == 0 || column == kStatusColumn) return shown();
      return row.toolTip.empty() ? QVariant() : QVariant(Text(row.toolTip));
    case Qt::TextAlignmentRole:
      if (column == 1 || column == 2) return kRightAligned;
      return {};
    default:
      return {};
  }
}

QString QueueTableModel::shownText(int column, const std::string& text) const {
  if (column == kStatusColumn) return Text(ShownStatus(text));
  QString shown = Text(text);
  // Sizes are kept with a "." ("0.29 MB"); the user reads the locale's
  // decimal point ("0,29 MB").
  if (column == kSizeColumn) shown.replace('.', QLocale().decimalPoint());
  return shown;
}

QVariant QueueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  static const char* const kLabels[kColumns] = {
      QT_TRANSLATE_NOOP("QueueListWidget", "Video"), QT_TRANSLATE_NOOP("QueueListWidget", "Size"),
      QT_TRANSLATE_NOOP("QueueListWidget", "Progress"), QT_TRANSLATE_NOOP("QueueListWidget", "Status")};
  if (role == Qt::DisplayRole) return QCoreApplication::translate("QueueListWidget", kLabels[section]);
  if (role == Qt::TextAlignmentRole && (section == 1 || section == 2)) return kRightAligned;
  return {};
}

Qt::ItemFlags QueueTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void QueueTableModel::beginAppend() { beginInsertRows(QModelIndex(), rows_.rowCount(), rows_.rowCount()); }

void QueueTableModel::endAppend() { endInsertRows(); }

void QueueTableModel::beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }

void QueueTableModel::endRemove() { endRemoveRows(); }

void QueueTableModel::cellChanged(int row, int column) {
  QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::ToolTipRole});
}
