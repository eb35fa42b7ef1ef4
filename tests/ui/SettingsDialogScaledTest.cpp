// The settings dialog at double scale on a 1366x768 screen: a process of its
// own, as the scale and the screen are fixed when Qt starts.
#include "core/Configuration.h"
#include "tests/support/TestSupport.h"
#include "ui/qt/SettingsDialog.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SettingsDialogScaled, FitsASmallScreenAtDoubleScale) {
  std::string config = testing_support::WriteFile(
      testing_support::MakeTempDir("screen") + "screen.json",
      R"({"screens": [{"name": "laptop", "width": 1366, "height": 768, "logicalDpi": 96}]})");
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
  qputenv("QT_SCALE_FACTOR", "2");
  static int argc = 1;
  static char name[] = "norvale-test";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  norvale_style::ApplyNorvaleStyle(app);
  std::filesystem::remove(Configuration::SettingsPath());

  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_EQ(screen->devicePixelRatio(), 2.0);
  QRect area = screen->availableGeometry();
  ASSERT_EQ(area.size(), QSize(683, 384));

  SettingsDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Its frame is a guess on this platform: a title bar's height is left free.
  EXPECT_LE(dialog.sizeHint().height() + 32, area.height());
  EXPECT_TRUE(area.contains(dialog.frameGeometry()))
      << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
  // Nothing is squeezed or cut: OK and Cancel included.
  EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow()) continue;
    EXPECT_TRUE(dialog.rect().contains(QRect(w->mapTo(&dialog, QPoint()), w->size()))) << w->metaObject()->className();
  }
  EXPECT_TRUE(dialog.ButtonOK->isVisible());
  EXPECT_TRUE(dialog.ButtonCancel->isVisible());
}

}  // namespace
