/*
 * A Qt dialog that owns a TFormSuggestPlayer and implements SuggestPlayerView privately, passing
 * itself to that form as the view. Callers reach the logic through form().
 */
#pragma once

#include "ui/dialogs/TFormSuggestPlayer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The player-suggestion dialog's widgets over TFormSuggestPlayer. The main
// window hands form() to SuggestPlayerCheck.
class SuggestPlayerDialog : public QDialog, private SuggestPlayerView {
  Q_OBJECT

 public:
  explicit SuggestPlayerDialog(QWidget* parent = nullptr);

  TFormSuggestPlayer& form() { return form_; }

  QLabel* LabelCaption = nullptr;
  QLabel* LabelSubCaption = nullptr;
  QLabel* LabelDescription = nullptr;
  QLabel* WebLabel = nullptr;
  QCheckBox* CheckDontDisplay = nullptr;
  QPushButton* ButtonOK = nullptr;

 private:
  void FitHeight();

  void setCaption(const std::string& text) override;
  void setSubCaption(const std::string& text) override;
  void setDescription(const std::string& text) override;
  void setWebLabel(const std::string& text) override;
  bool dontDisplayChecked() const override;
  void showModal() override;
  void closeDialog() override;

  // Declared after the widget pointers, so they are already set when the form is constructed with
  // this dialog as its view.
  TFormSuggestPlayer form_;
};
