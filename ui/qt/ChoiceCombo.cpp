/*
 * Keeps a QComboBox in step with a ChoiceList. The constructor registers the box as the list's
 * observer and copies in its items, selection and enabled state. The list's callbacks then redraw
 * the box with its signals blocked, while the activated signal sends the user's picks back through
 * userSelect. The destructor unregisters the box.
 */
#include "ui/qt/ChoiceCombo.h"

#include <QCoreApplication>
#include <QSignalBlocker>

ChoiceCombo::ChoiceCombo(ChoiceList& list, QWidget* parent, QString (*shown)(const std::string&))
    : QComboBox(parent), list_(list), shown_(shown) {
  list_.setObserver(this);
  itemsChanged(list_);
  enabledChanged(list_);
  connect(this, &QComboBox::activated, this, [this](int index) { list_.userSelect(index); });
}

ChoiceCombo::~ChoiceCombo() { list_.setObserver(nullptr); }

void ChoiceCombo::itemsChanged(const ChoiceList& list) {
  // Blocked so that clear() and setCurrentIndex emit no index-change signals while the items are
  // rebuilt.
  QSignalBlocker block(this);
  clear();
  for (const auto& item : list.items()) addItem(shown_ ? shown_(item.text) : QString::fromStdString(item.text));
  setCurrentIndex(list.itemIndex());
}

void ChoiceCombo::selectionChanged(const ChoiceList& list) {
  QSignalBlocker block(this);
  setCurrentIndex(list.itemIndex());
}

void ChoiceCombo::enabledChanged(const ChoiceList& list) {
  setEnabled(list.enabled());
  if (!list.whyDisabled().empty()) {
    // Saved only on the first reason, so a second reason does not overwrite the usual tooltip.
    if (!showingWhy_) usualToolTip_ = toolTip();
    showingWhy_ = true;
    // The reasons are the engine's words, translated with the statuses.
    setToolTip(QCoreApplication::translate("Status", list.whyDisabled().c_str()));
  } else if (showingWhy_) {
    showingWhy_ = false;
    setToolTip(usualToolTip_);
  }
}
