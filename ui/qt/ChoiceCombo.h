#pragma once

#include "profiles/ChoiceList.h"

#include <QComboBox>
#include <QString>

#include <string>

// A drop-down that shows a ChoiceList. Only the user's picks (activated)
// reach the list's change handler; updates from the list never do. The
// texts are shown as they are, or through shown (a name in the user's
// language) when given.
class ChoiceCombo : public QComboBox, private ChoiceListObserver {
 public:
  ChoiceCombo(ChoiceList& list, QWidget* parent, QString (*shown)(const std::string&) = nullptr);
  ~ChoiceCombo() override;

 private:
  void itemsChanged(const ChoiceList& list) override;
  void selectionChanged(const ChoiceList& list) override;
  void enabledChanged(const ChoiceList& list) override;

  ChoiceList& list_;
  QString (*shown_)(const std::string&);
  // While the list says why it is greyed out, that is the tooltip; the
  // usual one comes back with the choices.
  QString usualToolTip_;
  bool showingWhy_ = false;
};
