#pragma once

#include <functional>
#include <string>
#include <vector>

class ChoiceList;

// What a view (a Qt combo box, the terminal, a test recorder) learns of a list
// so it can show it. The view only displays; the list is the truth.
class ChoiceListObserver {
 public:
  virtual ~ChoiceListObserver() = default;
  // The items were replaced or changed; the selection may have been reset with them.
  virtual void itemsChanged(const ChoiceList& list) = 0;
  virtual void selectionChanged(const ChoiceList& list) = 0;
  virtual void enabledChanged(const ChoiceList& list) = 0;
};

// The model behind one drop-down list: texts with integer tags, one selected
// index (-1 for none) and an enabled flag. Only existing items can be chosen.
//
// A selection made by code (select) never raises onChange; only the user's
// pick (userSelect) does. The cascade relies on this: rebuilding a list must
// not start another rebuild.
class ChoiceList {
 public:
  struct Item {
    std::string text;
    int tag = 0;
  };

  ChoiceList() = default;
  ChoiceList(const ChoiceList&) = delete;
  ChoiceList& operator=(const ChoiceList&) = delete;

  // Removes every item and the selection.
  void clear();
  void add(const std::string& text, int tag);
  // Replaces every item (tags 0, 1, 2 …) and clears the selection.
  void setItems(const std::vector<std::string>& texts);

  int count() const { return static_cast<int>(items_.size()); }
  const std::vector<Item>& items() const { return items_; }
  // Text and tag of an existing item (0 <= i < count()).
  const std::string& text(int i) const { return items_.at(static_cast<size_t>(i)).text; }
  int tag(int i) const { return items_.at(static_cast<size_t>(i)).tag; }

  // First item whose text equals text ignoring letter case; -1 when none does.
  int find(const std::string& text) const;
  // First item whose text equals text exactly; -1 when none does.
  int findExact(const std::string& text) const;

  int itemIndex() const { return itemIndex_; }
  // Selection by code, silent. -1, or any index outside the items, clears it.
  void select(int i);
  // The user's pick: selects and raises onChange, even when the item was
  // already selected (a user who re-picks expects the same as a first pick).
  // An index outside the items is refused: false, nothing changes.
  bool userSelect(int i);

  // The selected item's text, or the empty text when nothing is selected.
  std::string currentText() const;

  bool enabled() const { return enabled_; }
  // why: for a list greyed out although it has choices, what keeps them
  // from applying (shown to the user); empty otherwise.
  void setEnabled(bool enabled, const std::string& why = {});
  const std::string& whyDisabled() const { return whyDisabled_; }

  // At most one view; nullptr detaches it.
  void setObserver(ChoiceListObserver* observer) { observer_ = observer; }

  // Raised by userSelect with this list as the sender.
  std::function<void(ChoiceList* sender)> onChange;

 private:
  std::vector<Item> items_;
  int itemIndex_ = -1;
  bool enabled_ = true;
  std::string whyDisabled_;
  ChoiceListObserver* observer_ = nullptr;
};
