// The window at double scale on a 1366x768 screen: a process of its own, as
// the scale and the screen are fixed when Qt starts.
#include "core/Configuration.h"
#include "platform/QtEventLoop.h"
#include "tests/ui/FormTestSupport.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <filesystem>

namespace {

class ScaledWindowTest : public FormTest {
 protected:
  static void SetUpTestSuite() {
    std::string config = testing_support::WriteFile(
        testing_support::MakeTempDir("screen") + "screen.json",
        R"({"screens": [{"name": "laptop", "width": 1366, "height": 768, "logicalDpi": 96}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    qputenv("QT_SCALE_FACTOR", "2");
    static int argc = 1;
    static char name[] = "norvale-test";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    norvale_style::ApplyNorvaleStyle(*app);
  }

  void SetUp() override {
    FormTest::SetUp();
    std::filesystem::remove(Configuration::SettingsPath());
  }

  void Open() {
    window = std::make_unique<MainWindow>();
    TFormMain::Options options;
    options.probe = std::shared_ptr<platform::MediaProbe>();
    qtForm = std::make_unique<TFormMain>(qtLoop, *window, options);
    Config().prefs.SaveTo = dir + "out/";
    window->attach(*qtForm);
    qtLoop.setReceiver([this](platform::Message& m) { qtForm->Dispatch(m); });
    window->show();
    QElapsedTimer timer;
    timer.start();
    while (!qtForm->downloadQueue) {
      ASSERT_LT(timer.elapsed(), 30000) << "timed out";
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  void TearDown() override {
    window.reset();
    qtForm.reset();
    FormTest::TearDown();
  }

  static QApplication* app;
  platform::QtEventLoop qtLoop;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<TFormMain> qtForm;
};

QApplication* ScaledWindowTest::app = nullptr;

// The whole window, its title bar included, lies on the screen; too low for
// the advanced options, it opens with them folded.
TEST_F(ScaledWindowTest, FitsASmallScreenAtDoubleScale) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_EQ(screen->devicePixelRatio(), 2.0);
  QRect area = screen->availableGeometry();
  ASSERT_EQ(area.size(), QSize(683, 384));
  Open();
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
  Open();
  QApplication::processEvents();
  EXPECT_TRUE(area.contains(window->frameGeometry()));
}

}  // namespace
