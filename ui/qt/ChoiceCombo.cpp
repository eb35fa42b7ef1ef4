#include "ui/qt/ChoiceCombo.h"

#include <QSignalBlocker>

ChoiceCombo::ChoiceCombo(ChoiceList& list, QWidget* parent) : QComboBox(parent), list_(list) {
  list_.setObserver(this);
  itemsChanged(list_);
  enabledChanged(list_);
  connect(this, &QComboBox::activated, this, [this](int index) { list_.userSelect(index); });
}

ChoiceCombo::~ChoiceCombo() { list_.setObserver(nullptr); }

void ChoiceCombo::itemsChanged(const ChoiceList& list) {
  QSignalBlocker block(this);
  clear();
  for (const auto& item : list.items()) addItem(QString::fromStdString(item.text));
  setCurrentIndex(list.itemIndex());
}

void ChoiceCombo::selectionChanged(const ChoiceList& list) {
  QSignalBlocker block(this);
  setCurrentIndex(list.itemIndex());
}

void ChoiceCombo::enabledChanged(const ChoiceList& list) { setEnabled(list.enabled()); }
