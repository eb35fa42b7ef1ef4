#pragma once

#include "profiles/ChoiceList.h"

#include <QComboBox>

// A drop-down that shows a ChoiceList. Only the user's picks (activated)
// reach the list's change handler; updates from the list never do.
class ChoiceCombo : public QComboBox, private ChoiceListObserver {
 public:
  ChoiceCombo(ChoiceList& list, QWidget* parent);
  ~ChoiceCombo() override;

 private:
  void itemsChanged(const ChoiceList& list) override;
  void selectionChanged(const ChoiceList& list) override;
  void enabledChanged(const ChoiceList& list) override;

  ChoiceList& list_;
};
