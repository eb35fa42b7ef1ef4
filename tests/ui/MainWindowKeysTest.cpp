#include "core/Configuration.h"
#include "platform/fakes/Fakes.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/qt/HelpWindow.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>

namespace {

// The real window on the offscreen platform, driven from the keyboard and
// the pointer as a user would, with one conversion at a time.
class MainWindowKeysTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::filesystem::remove(Configuration::SettingsPath());
    Preferences& p = Config().prefs;
    p.WindowX = p.WindowY = p.WindowWidth = p.WindowHeight = 0;
    p.AdvancedOptionsShown = true;
    p.MaxThreads = 1;
    MakeApplication();
    OpenWindow();
  }

  void Activate() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  QueueListWidget& List() const { return *window->listviewQueue(); }

  int RowOf(const std::string& caption) const {
    for (int r = 0; r < List().rowCount(); ++r)
      if (List().caption(r) == caption) return r;
    return -1;
  }

  void ClickRow(int row) {
    QRect cell = List().visualRect(List().model()->index(row, 0));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, cell.center());
  }

  std::string SelectedCaption() const {
    int row = List().selectedRow();
    return row < 0 ? "" : List().caption(row);
  }
};

// The name a screen reader hears for the focused control.
std::string FocusedName() {
  QWidget* focused = QApplication::focusWidget();
  return focused ? focused->accessibleName().toStdString() : "(nothing)";
}

// Focus starts on the main action; Tab then reaches the device, the list
// and the rest as one reads, the badge last, and comes round again.
TEST_F(MainWindowKeysTest, TabStartsOnAddYourVideosThenTheDevice) {
  EXPECT_EQ(window->focusWidget(), window->imageListview());
  Activate();
  EXPECT_EQ(QApplication::focusWidget(), window->imageListview());
  // Controls that are off (the advanced drop-downs for a device with a
  // fixed format, Delete with nothing selected) are passed over.
  std::vector<std::string> expected;
  for (const char* name : kTabOrder) {
    QWidget* named = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->accessibleName() == name) named = w;
    ASSERT_NE(named, nullptr) << name;
    if (named->isEnabled()) expected.push_back(name);
  }
  std::vector<std::string> visited;
  for (size_t i = 0; i < expected.size(); ++i) {
    visited.push_back(FocusedName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited, expected);

  // With rows, the list stands where the picture was, after the device.
  qtForm->AddFileToQueue(Source("clip.avi"));
  // The job's end, not only its text, which comes a moment before.
  ProcessUntil([&] { return Ended(0); });
  ASSERT_EQ(List().subText(0, 2), "Done");
  ClickRow(0);  // Delete from list is on with a row selected
  window->socialBadge()->setFocus();
  visited.clear();
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(FocusedName());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Manufacturer", "Device", "Preview", "Videos to convert", "Add file(s)",
                                               "Delete from list"}));
}

// Delete and "Convert again" never leave the selection on a converting row,
// so a second Delete never offers to stop a conversion the user did not
// pick; a finished row converted again is that same row, queued anew.
TEST_F(MainWindowKeysTest, DeleteAndConvertAgainKeepTheSelectionOffConvertingRows) {
  qtForm->AddFileToQueue(Source("a.avi"));
  qtForm->AddFileToQueue(Source("z.avi"));
  ProcessUntil([&] { return List().rowCount() == 2 && Ended(0) && Ended(1); });
  ASSERT_EQ(List().subText(1, 2), "Done");
  qtForm->AddFileToQueue(Source("b-slow.avi"));
  qtForm->AddFileToQueue(Source("c.avi"));
  ProcessUntil([&] { return List().subText(2, 2) == "Converting"; });
  Activate();

  // Any question is recorded and answered "Keep converting", so a wrong
  // question cannot hang the test.
  std::vector<std::string> asked;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      asked.push_back(box->text().toStdString());
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "Keep converting") b->click();
    }
  });
  answerer.start(20);

  ClickRow(RowOf("z.avi"));
  qtForm->ConvertAgainClick();
  EXPECT_EQ(List().rowCount(), 4);
  EXPECT_EQ(SelectedCaption(), "z.avi");
  EXPECT_EQ(List().selectedRow(), 3);
  EXPECT_EQ(List().subText(3, 2), "Queued");

  struct Step {
    const char* click;  // nullptr: Delete again, with what is selected
    const char* selectedAfter;
    int rowsAfter;
  } steps[] = {
      {"a.avi", "", 3},       // b-slow.avi, converting, takes its place
      {nullptr, "", 3},       // nothing selected: nothing happens
      {"c.avi", "z.avi", 2},  // a waiting row takes its place
      {nullptr, "", 1},       // z.avi was the last row
  };
  for (const Step& step : steps) {
    std::string name = step.click ? step.click : "again";
    if (step.click) ClickRow(RowOf(step.click));
    QTest::keyClick(window->listviewQueue(), Qt::Key_Delete);
    EXPECT_EQ(SelectedCaption(), step.selectedAfter) << name;
    EXPECT_EQ(window->button("Delete from list")->isEnabled(), *step.selectedAfter != '\0') << name;
    EXPECT_EQ(List().rowCount(), step.rowsAfter) << name;
  }
  EXPECT_TRUE(asked.empty()) << asked.front();
  EXPECT_EQ(List().caption(0), "b-slow.avi");
  EXPECT_EQ(List().subText(0, 2), "Converting");
}

// The commonest first conversion, in the real window: an MP4 converted into
// its own folder goes beside it, and its row says where.
TEST_F(MainWindowKeysTest, AFileConvertedIntoItsOwnFolderSaysWhereItWent) {
  Config().prefs.SaveTo = dir;
  std::string source = Source("holiday.mp4", "the phone's video");
  qtForm->AddFileToQueue(source);
  ProcessUntil([&] { return Ended(0); });
  EXPECT_EQ(List().subText(0, 2), "Done");
  QAbstractItemModel* model = window->listviewQueue()->model();
  EXPECT_EQ(model->data(model->index(0, 2), Qt::ToolTipRole).toString().toStdString(),
            "Saved as " + dir + "holiday_1.mp4");
  EXPECT_EQ(testing_support::ReadFile(source), "the phone's video");
  EXPECT_EQ(testing_support::ReadFile(dir + "holiday_1.mp4"), "the phone's video");
}

// Details gives the converter's lines to the clipboard in one click.
TEST_F(MainWindowKeysTest, DetailsCopiesItsText) {
  qtForm->AddFileToQueue(Source("broken-fail.mkv"));
  ProcessUntil([&] { return Ended(0); });
  ASSERT_EQ(List().subText(0, 2).rfind("Error", 0), 0u);
  ClickRow(0);
  bool copied = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (!dialog || dialog->objectName() != "details" || !dialog->isVisible()) continue;
      auto* copy = dialog->findChild<QPushButton*>("copyDetails");
      if (copy && !copied) {
        copy->click();
        copied = true;
      }
      dialog->reject();
    }
  });
  closer.start(20);
  qtForm->DetailsClick();
  ASSERT_TRUE(copied);
  QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith("broken-fail.mkv")) << text.toStdString();
  EXPECT_TRUE(text.contains("Invalid data found when processing input")) << text.toStdString();
}

// F1 (or Help) shows the help in a window of Norvale's own: links within
// the help are followed there, a web link goes to the desktop, and a second
// F1 brings back the same window.
TEST_F(MainWindowKeysTest, HelpOpensInItsOwnWindow) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  Activate();
  QTest::keyClick(window.get(), Qt::Key_F1);
  HelpWindow* help = window->helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "Norvale Help");
  QTextBrowser* browser = help->browser();
  EXPECT_TRUE(browser->source().toLocalFile().endsWith("/help.html")) << browser->source().toString().toStdString();
  EXPECT_TRUE(browser->toPlainText().contains("Converting videos"));
  EXPECT_TRUE(shell.opened.empty());

  // Every link of the page leads to a part of it or to a web page.
  QString html = browser->toHtml();
  QRegularExpression href("href=\"([^\"]*)\"");
  int inside = 0;
  for (auto m = href.globalMatch(html); m.hasNext();) {
    QString link = m.next().captured(1);
    if (link.startsWith("#")) {
      ++inside;
      EXPECT_TRUE(html.contains("name=\"" + link.mid(1) + "\"")) << link.toStdString();
    } else {
      EXPECT_TRUE(link.startsWith("https://")) << link.toStdString();
    }
  }
  EXPECT_GE(inside, 5);

  emit browser->anchorClicked(QUrl("#settings"));
  EXPECT_EQ(browser->source().fragment(), "settings");
  EXPECT_TRUE(browser->source().toLocalFile().endsWith("/help.html"));
  EXPECT_TRUE(shell.opened.empty());
  emit browser->anchorClicked(QUrl("https://www.tarnwick.example/norvale/"));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"https://www.tarnwick.example/norvale/"});
  EXPECT_EQ(browser->source().fragment(), "settings");

  QTest::keyClick(browser, Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
  Activate();
  QTest::mouseClick(window->button("Help"), Qt::LeftButton);
  EXPECT_EQ(window->helpWindow(), help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(shell.opened.size(), 1u);
}

// The bit rate and the resolution say, where the pointer rests on them,
// that they are upper limits.
TEST_F(MainWindowKeysTest, BitRateAndResolutionSayTheyAreUpperLimits) {
  for (const char* name : {"Kbps", "Resolution"}) {
    QWidget* combo = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->accessibleName() == name) combo = w;
    ASSERT_NE(combo, nullptr) << name;
    EXPECT_TRUE(combo->toolTip().contains("at most")) << name << ": " << combo->toolTip().toStdString();
  }
}

}  // namespace
