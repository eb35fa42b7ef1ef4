// Where the window goes on the screen, and remembering where the user left
// it.
#include "ui/qt/MainWindow.h"

#include "core/Configuration.h"
#include "ui/qt/MainWindowShared.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <algorithm>

using namespace norvale_mainwindow;

namespace {

// Room for a window manager's title bar and borders, before the real ones
// are known: the window is placed before it is first shown.
const QMargins kFrameGuess(4, 32, 4, 4);

}  // namespace

QRect MainWindow::PlaceInside(const QRect& area, QSize size, const QPoint* remembered) {
  size = size.boundedTo(area.size());
  QPoint at = remembered ? *remembered : area.center() - QPoint(size.width() / 2, size.height() / 2);
  at.setX(std::clamp(at.x(), area.left(), area.left() + area.width() - size.width()));
  at.setY(std::clamp(at.y(), area.top(), area.top() + area.height() - size.height()));
  return QRect(at, size);
}

void MainWindow::placeOnScreen() {
  const Preferences& p = Config().prefs;
  bool remembered = p.WindowWidth > 0 && p.WindowHeight > 0;
  QPoint at(p.WindowX, p.WindowY);
  QScreen* screen = remembered ? QGuiApplication::screenAt(at) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  panelAdvanced_->setVisible(p.AdvancedOptionsShown);
  QMargins frame =
      windowHandle() && !windowHandle()->frameMargins().isNull() ? windowHandle()->frameMargins() : kFrameGuess;
  QRect area = screen->availableGeometry().marginsRemoved(frame);
  layout()->activate();
  // A screen too low for the whole window (a small laptop at double scale)
  // gets it folded rather than cut.
  if (advancedVisible() && minimumHeight() > area.height()) {
    panelAdvanced_->hide();
    layout()->activate();
  }
  QSize size = remembered ? QSize(p.WindowWidth, p.WindowHeight) : QSize(kClientWidth, kClientHeight);
  // Client coordinates both ways: a position with the frame in it comes
  // back shifted by the title bar under some window managers.
  setGeometry(PlaceInside(area, size.expandedTo(minimumSize()), remembered ? &at : nullptr));
}

void MainWindow::rememberPlace() {
  Preferences& p = Config().prefs;
  bool normal = !isMaximized() && !isFullScreen();
  QRect client = normal ? geometry() : normalGeometry();
  p.WindowX = client.x();
  p.WindowY = client.y();
  p.WindowWidth = client.width();
  p.WindowHeight = client.height();
  p.AdvancedOptionsShown = advancedVisible();
}
