#pragma once

#include <optional>
#include <string>
#include <vector>

class QueueListView;

// What the main window's logic needs of the window itself, beyond the queue
// list and the drop-downs. The Qt window implements it; the headless mode and
// tests implement it without a display.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  virtual QueueListView& queueList() = 0;

  // The placeholder picture stands where the empty list will be.
  virtual bool placeholderVisible() const = 0;
  // true: the picture is shown and the list hidden; false: the other way round.
  virtual void setPlaceholderVisible(bool visible) = 0;

  virtual void setDeleteEnabled(bool enabled) = 0;

  // The save-folder box. Setting its text from code does not run the
  // change handler; the logic runs it itself where that is wanted.
  virtual std::string saveToText() const = 0;
  virtual void setSaveToText(const std::string& text) = 0;

  virtual int clientHeight() const = 0;
  virtual void setClientHeight(int height) = 0;
  virtual bool advancedVisible() const = 0;
  // Shows or folds the advanced options; a window folds its height with them.
  virtual void setAdvancedVisible(bool visible) = 0;
  // Top plus height of the "Advanced options" label, in client coordinates.
  virtual int advancedLabelBottom() const = 0;
  virtual void setAdvancedLabelUnderlined(bool underlined) = 0;

  // The file-open dialog; nullopt when the user cancelled.
  virtual std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const std::string& filter) = 0;

  // The pop-up notice window. closeDelayMs 0 keeps it until the user closes it.
  virtual void showAlert(const std::string& caption, const std::string& text, int closeDelayMs) = 0;
  virtual void setAlertCloseDelay(int closeDelayMs) = 0;

  // Restores a minimised window and brings it to the front.
  virtual void activate() = 0;
  // Closes the window, which ends the application.
  virtual void closeWindow() = 0;

  // The modal dialogs; they return when the dialog has closed.
  virtual void showSettingsDialog() = 0;
  // Shows the help page (a local HTML file) in a window of the program's own.
  virtual void showHelp(const std::string& page) = 0;
  virtual void showAboutDialog() = 0;

  // A question with two answers, the cautious one (no) being the default;
  // true when the user chose yes. Returns when the user has answered.
  virtual bool ask(const std::string& text, const std::string& yes, const std::string& no) = 0;
  // The same with yes as the default (Enter), for a question whose yes keeps
  // the user's work and whose no throws it away; Escape still says no.
  virtual bool askYesByDefault(const std::string& text, const std::string& yes, const std::string& no) {
    return ask(text, yes, no);
  }
  // A longer text to read, such as a failed job's converter output.
  virtual void showDetails(const std::string& title, const std::string& text) = 0;
  // A line of text from the user; nullopt when they cancel.
  virtual std::optional<std::string> askText(const std::string& title, const std::string& label) = 0;

  // The line under the list ("37 of 300 done · 4 converting …"); empty
  // hides it.
  virtual void setStatusLine(const std::string& text) = 0;
  // The window's title ("37% – Norvale" while converting).
  virtual void setWindowCaption(const std::string& text) = 0;

  // Whether the user is working in this window now, so a finished queue is
  // seen without a desktop notification. A view without a window (the
  // headless mode's terminal) counts as active.
  virtual bool windowActive() const { return true; }
};
