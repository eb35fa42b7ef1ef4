// The window at double scale on a 1366x768 screen: a process of its own, as
// the scale and the screen are fixed when Qt starts.
#include "core/Configuration.h"
#include "platform/QtEventLoop.h"
#include "tests/ui/FormTestSupport.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <filesystem>

namespace {

class ScaledWindowTest : public WindowTest {
 protected:
  static void SetUpTestSuite() {
    std::string config = testing_support::WriteFile(
        testing_support::MakeTempDir("screen") + "screen.json",
        R"({"screens": [{"name": "laptop", "width": 1366, "height": 768, "logicalDpi": 96}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    qputenv("QT_SCALE_FACTOR", "2");
    MakeApplication();
  }

  void SetUp() override {
    WindowTest::SetUp();
    std::filesystem::remove(Configuration::SettingsPath());
  }
};

// The whole window, its title bar included, lies on the screen; too low for
// the advanced options, it opens with them folded.
TEST_F(ScaledWindowTest, FitsASmallScreenAtDoubleScale) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_EQ(screen->devicePixelRatio(), 2.0);
  QRect area = screen->availableGeometry();
  ASSERT_EQ(area.size(), QSize(683, 384));
  OpenWindow();
  QApplication::processEvents();
  EXPECT_TRUE(area.contains(window->frameGeometry()))
      << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
      << "x" << window->frameGeometry().height();
  EXPECT_FALSE(window->panelAdvanced()->isVisible());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow()) continue;
    EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window.get(), QPoint()), w->size())))
        << w->metaObject()->className();
  }
  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  window->setSaveToText("/home/you/Videos/");
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-2x.png"));

  // A size remembered from a bigger screen is made to fit.
  window->resize(1200, 900);
  window->close();
  OpenWindow();
  QApplication::processEvents();
  EXPECT_TRUE(area.contains(window->frameGeometry()));
}

}  // namespace
