#pragma once

#include <QWidget>

#include <functional>

// The picture that stands where the queue list will be until files are
// added: a short guide and a drawn "Add your videos" button. The button's
// area is the clickable one; the window's logic decides what a click does.
class PlaceholderPicture : public QWidget {
 public:
  explicit PlaceholderPicture(QWidget* parent);

  std::function<void(int x, int y)> onMouseMove;
  std::function<void()> onClick;
  // Space or Enter while the picture has the focus: its button, pressed.
  std::function<void()> onActivate;
  // Asked after each move: whether the pointer is over the button.
  std::function<bool()> handCursor;

  // The drawn button's caption, in the user's language.
  static QString buttonText();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool hover_ = false;
};
