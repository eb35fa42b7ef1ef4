#include "ui/QueueListView.h"

std::string QueueListModel::subText(int row, int index) const {
  const auto& texts = rows.at(static_cast<size_t>(row)).subTexts;
  return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)] : std::string();
}

int QueueListModel::appendRow(const std::string& caption, const std::vector<std::string>& subTexts, MyVideo* data) {
  rows.push_back(Row{caption, subTexts, data, {}});
  int row = rowCount() - 1;
  if (onChange) onChange(row);
  return row;
}

void QueueListModel::deleteRow(int row) {
  rows.erase(rows.begin() + row);
  if (selected == row)
    selected = -1;
  else if (selected > row)
    --selected;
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
