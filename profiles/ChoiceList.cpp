/*
 * Implements the list model's mutators and lookups; clear, add, setItems and select always report
 * to the attached observer, setEnabled reports only a real change, and only userSelect goes on to
 * raise onChange.
 */
#include "profiles/ChoiceList.h"

#include "profiles/TextCompare.h"

void ChoiceList::clear() {
  items_.clear();
  // The selection is dropped with the items so itemIndex_ never points past an empty list; only
  // itemsChanged is raised for it.
  itemIndex_ = -1;
  if (observer_) observer_->itemsChanged(*this);
}

void ChoiceList::add(const std::string& text, int tag) {
  // Appended at the end, so existing indexes and the selection stay valid.
  items_.push_back(Item{text, tag});
  if (observer_) observer_->itemsChanged(*this);
}

void ChoiceList::setItems(const std::vector<std::string>& texts) {
  items_.clear();
  items_.reserve(texts.size());
  // Each tag is the item's position, the size before the push: "a", "b" get tags 0 and 1.
  for (const std::string& text : texts) items_.push_back(Item{text, static_cast<int>(items_.size())});
  itemIndex_ = -1;
  if (observer_) observer_->itemsChanged(*this);
}

int ChoiceList::find(const std::string& text) const {
  for (int i = 0; i < count(); ++i) {
    // Linear scan, so among texts equal ignoring case the earliest wins.
    if (SameTextIgnoringCase(items_[static_cast<size_t>(i)].text, text)) return i;
  }
  return -1;
}

int ChoiceList::findExact(const std::string& text) const {
  for (int i = 0; i < count(); ++i) {
    if (items_[static_cast<size_t>(i)].text == text) return i;
  }
  return -1;
}

void ChoiceList::select(int i) {
  // On three items, select(5) clears to -1; selectionChanged is raised even when the index did not
  // move.
  itemIndex_ = (i >= 0 && i < count()) ? i : -1;
  if (observer_) observer_->selectionChanged(*this);
}

bool ChoiceList::userSelect(int i) {
  if (i < 0 || i >= count()) return false;
  select(i);
  if (onChange) onChange(this);
  return true;
}

std::string ChoiceList::currentText() const {
  return itemIndex_ >= 0 ? items_[static_cast<size_t>(itemIndex_)].text : std::string();
}

void ChoiceList::setEnabled(bool enabled, const std::string& why) {
  const std::string reason = enabled ? std::string() : why;
  // The reason is dropped when enabled, so re-enabling clears it; an unchanged state notifies no
  // view.
  if (enabled_ == enabled && whyDisabled_ == reason) return;
  enabled_ = enabled;
  whyDisabled_ = reason;
  if (observer_) observer_->enabledChanged(*this);
}
