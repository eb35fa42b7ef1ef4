/*
 * Keeps the queue list's rows in a plain vector, with a map from job id to row beside it so
 * rowOfJob answers without scanning. Appends and removals at the tail keep the map exact. A
 * removal anywhere else only marks the map stale, and the next rowOfJob rebuilds it in one pass.
 * Each change is reported to onChange, with -1 after a removal.
 */
#include "ui/QueueListView.h"

#include <stdexcept>

std::string QueueListModel::subText(int row, int index) const {
  const auto& texts = rows.at(static_cast<size_t>(row)).subTexts;
  // An index outside the row's sub-texts reads as an empty string rather than throwing, but the
  // row itself must exist.
  return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)] : std::string();
}

int QueueListModel::appendRow(const std::string& caption, const std::vector<std::string>& subTexts, int32_t key) {
  rows.push_back(Row{caption, subTexts, key, {}});
  int row = rowCount() - 1;
  // While the map is stale the new row is left to the coming rebuild; rows with key 0 are never
  // indexed.
  if (key != 0 && !indexStale_) index_[key] = row;
  if (onChange) onChange(row);
  return row;
}

void QueueListModel::deleteRows(int first, int count) {
  if (count <= 0) return;
  const int end = first + count;
  if (first < 0 || end > rowCount()) throw std::out_of_range("QueueListModel::deleteRows");
  // Removing the tail moves no surviving row, so erasing just the removed keys keeps the map
  // exact.
  if (end == rowCount() && !indexStale_) {
    for (int row = first; row < end; ++row)
      if (int32_t gone = rows[static_cast<size_t>(row)].key) index_.erase(gone);
  } else {
    indexStale_ = true;
  }
  rows.erase(rows.begin() + first, rows.begin() + end);
  if (selected >= first && selected < end)
    selected = -1;
  else if (selected >= end)
    selected -= count;
  if (onChange) onChange(-1);
}

void QueueListModel::setCaption(int row, const std::string& text) {
  rows.at(static_cast<size_t>(row)).caption = text;
  if (onChange) onChange(row);
}

void QueueListModel::setSubText(int row, int index, const std::string& text) {
  auto& texts = rows.at(static_cast<size_t>(row)).subTexts;
  if (index < 0) return;
  if (texts.size() <= static_cast<size_t>(index)) texts.resize(static_cast<size_t>(index) + 1);
  texts[static_cast<size_t>(index)] = text;
  if (onChange) onChange(row);
}

int QueueListModel::rowOfJob(int32_t id) const {
  if (indexStale_) rebuildIndex();
  auto found = index_.find(id);
  return found == index_.end() ? -1 : found->second;
}

void QueueListModel::rebuildIndex() const {
  index_.clear();
  index_.reserve(rows.size());
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row].key != 0) index_[rows[row].key] = static_cast<int>(row);
  indexStale_ = false;
}
