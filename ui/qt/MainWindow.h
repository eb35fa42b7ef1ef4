#pragma once

#include "ui/MainWindowView.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class ChoiceCombo;
class HelpWindow;
class NoticeWindow;
class PlaceholderPicture;
class QueueListWidget;
class QLabel;
class QLineEdit;
class QGridLayout;
class QPushButton;
class QStackedLayout;
class QToolButton;
class TFormMain;

// Norvale's main window: a decorated, resizable window laid out by Qt's
// layouts, the queue list taking what room there is. It only shows: every
// click, key, pick and close goes to TFormMain, which decides.
class MainWindow : public QWidget, public MainWindowView {
 public:
  MainWindow();
  ~MainWindow() override;

  // Connects the controls to the window's logic; call once, before show().
  void attach(TFormMain& form);

  // MainWindowView
  QueueListView& queueList() override;
  bool placeholderVisible() const override;
  void setPlaceholderVisible(bool visible) override;
  void setDeleteEnabled(bool enabled) override;
  std::string saveToText() const override;
  void setSaveToText(const std::string& text) override;
  int clientHeight() const override;
  void setClientHeight(int height) override;
  bool advancedVisible() const override;
  void setAdvancedVisible(bool visible) override;
  int advancedLabelBottom() const override;
  void setAdvancedLabelUnderlined(bool underlined) override;
  std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const std::string& filter) override;
  void showAlert(const std::string& caption, const std::string& text, int closeDelayMs) override;
  void setAlertCloseDelay(int closeDelayMs) override;
  void activate() override;
  void closeWindow() override;
  void showSettingsDialog() override;
  void showAboutDialog() override;
  void showHelp(const std::string& page) override;
  bool ask(const std::string& text, const std::string& yes, const std::string& no) override;
  bool askYesByDefault(const std::string& text, const std::string& yes, const std::string& no) override;
  void showDetails(const std::string& title, const std::string& text) override;
  std::optional<std::string> askText(const std::string& title, const std::string& label) override;
  void setStatusLine(const std::string& text) override;
  void setWindowCaption(const std::string& text) override;
  bool windowActive() const override;

  // The dialogs, provided by whoever built them.
  std::function<void()> onShowSettings;
  std::function<void()> onShowAbout;
  // Told first when the window starts closing, before the logic's close.
  std::function<void()> onClosing;
  // Answers chooseFiles without a dialog (for scripted runs and tests).
  std::function<std::optional<std::vector<std::string>>()> fileChooser;

  // Controls, for tests and screenshots.
  QueueListWidget* listviewQueue() const { return list_; }
  PlaceholderPicture* imageListview() const { return placeholder_; }
  QWidget* panelAdvanced() const { return panelAdvanced_; }
  QLabel* labelAdvanced() const { return labelAdvanced_; }
  QLabel* statusLine() const { return statusLine_; }
  QPushButton* button(const QString& caption) const;
  QLabel* socialBadge() const { return socialBadge_; }
  QLineEdit* editSaveTo() const { return editSaveTo_; }
  QToolButton* browseSaveTo() const { return browseSaveTo_; }
  HelpWindow* helpWindow() const { return help_; }

  // Where a window of the given size goes inside a screen's free area: at the
  // remembered position if any (moved in so all of it shows), else centred.
  // Bigger than the area, it is made smaller.
  static QRect PlaceInside(const QRect& area, QSize size, const QPoint* remembered);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void build();
  void buildChoices(TFormMain& form);
  void buildShortcuts(TFormMain& form);
  void setTabOrder();
  QPushButton* addButton(const QString& caption);
  // Size, place and fold as the user left them, inside the screen.
  void placeOnScreen();
  void rememberPlace();

  TFormMain* form_ = nullptr;
  QueueListWidget* list_ = nullptr;
  PlaceholderPicture* placeholder_ = nullptr;
  QLineEdit* editSaveTo_ = nullptr;
  QToolButton* browseSaveTo_ = nullptr;
  QLabel* labelAdvanced_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QWidget* panelAdvanced_ = nullptr;
  QPushButton* buttonDelete_ = nullptr;
  QStackedLayout* listStack_ = nullptr;
  QWidget* listPage_ = nullptr;
  QGridLayout* deviceGrid_ = nullptr;
  QGridLayout* advancedGrid_ = nullptr;
  QLabel* socialBadge_ = nullptr;
  NoticeWindow* notice_ = nullptr;
  HelpWindow* help_ = nullptr;  // made when first asked for
  std::vector<QPushButton*> buttons_;
  std::string saveTo_;
  std::vector<QWidget*> choiceCombos_;  // in reading order
  bool shownOnce_ = false;
  // The question box open now, if any: a close from code (a kill, a
  // logout) ends it unanswered along with the window.
  class QMessageBox* openQuestion_ = nullptr;
  bool askQuestion(const std::string& text, const std::string& yes, const std::string& no, bool yesByDefault);
};
