#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

// A small pop-up notice in the corner of the screen: a caption, a text that
// may hold links, and a close button. It can close itself after a delay.
class NoticeWindow : public QWidget {
 public:
  NoticeWindow();

  void popUp(const QString& caption, const QString& text, int closeDelayMs);
  void setCloseDelay(int closeDelayMs);

  std::function<void(const QString& target)> onLinkClick;

 private:
  QLabel* caption_;
  QLabel* text_;
  QTimer closeTimer_;
};
