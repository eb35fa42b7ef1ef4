// The window's remaining English gaps, closed: in German the drawn button,
// the device names, the sizes, the About box's date and the help page all
// read German. A process of its own, as the language is read once.
#include "BuildInfo.h"
#include "core/Configuration.h"
#include "core/Translate.h"
#include "platform/fakes/Fakes.h"
#include "tests/ui/GermanWindowTestSupport.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/HelpWindow.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

class GermanGapsTest : public GermanWindowFixture {
 protected:
  void BeforeOpen() override {
    // A shipped device whose name has words in it.
    testing_support::WriteFile(dir + "profiles.txt",
                               std::string(kTestProfiles) + "Apple|iPhone 7 and later|mp4|V|A|1|*1x1|16:9|sh|-c x|\n");
  }
};

TEST_F(GermanGapsTest, ButtonDeviceNamesAndSizesReadGerman) {
  ASSERT_EQ(translations->language(), "de");
  EXPECT_EQ(PlaceholderPicture::buttonText(), QString::fromUtf8("+  Ihre Videos hinzufügen"));

  // The device is shown in German and stays English for the code.
  QComboBox* devices = nullptr;
  for (QComboBox* c : window->findChildren<QComboBox*>())
    if (c->accessibleName() == QString::fromUtf8("Gerät")) devices = c;
  ASSERT_NE(devices, nullptr);
  QComboBox* makers = nullptr;
  for (QComboBox* c : window->findChildren<QComboBox*>())
    if (c->accessibleName() == "Hersteller") makers = c;
  ASSERT_NE(makers, nullptr);
  makers->setCurrentIndex(makers->findText("Apple"));
  emit makers->activated(makers->currentIndex());
  EXPECT_EQ(devices->currentText(), "iPhone 7 und neuer");
  EXPECT_EQ(qtForm->choices.ComboDevices.currentText(), "iPhone 7 and later");

  // Sizes with the German decimal comma; the list keeps them as the code wrote them.
  QueueListWidget* list = window->listviewQueue();
  window->setPlaceholderVisible(false);
  list->appendRow("clip.avi", {"0.29 MB", "", "Queued"}, 0);
  EXPECT_EQ(list->model()->data(list->model()->index(0, 1)).toString(), "0,29 MB");
  EXPECT_EQ(list->subText(0, 0), "0.29 MB");
  list->deleteRows(0, 1);
}

TEST_F(GermanGapsTest, AboutDateAndHelpPageReadGerman) {
  AboutDialog about(window.get(), "ffmpeg");
  QDate built = QLocale::c().toDate(NORVALE_BUILD_DATE, "MMMM dd, yyyy");
  ASSERT_TRUE(built.isValid()) << NORVALE_BUILD_DATE;
  QString line = about.sLabelFX2->text();
  EXPECT_FALSE(line.contains(NORVALE_BUILD_DATE)) << line.toStdString();
  EXPECT_TRUE(
      line.contains(QString("%1. %2 %3").arg(built.day()).arg(QLocale().monthName(built.month())).arg(built.year())))
      << line.toStdString();

  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  qtForm->ButtonHelpClick();
  HelpWindow* help = window->helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), "Norvale-Hilfe");
  QString page = help->browser()->source().toLocalFile();
  EXPECT_TRUE(page.endsWith("/help_de.html")) << page.toStdString();
  EXPECT_TRUE(help->browser()->toPlainText().contains("Videos umwandeln"));

  // The three pages have the same parts, and each link leads to one of them
  // or to a web page.
  QDir docs = QFileInfo(page).dir();
  std::set<QString> anchorsOf[3];
  const char* pages[] = {"help.html", "help_de.html", "help_fr.html"};
  for (int i = 0; i < 3; ++i) {
    QFile file(docs.filePath(pages[i]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pages[i];
    QString html = QString::fromUtf8(file.readAll());
    for (auto m = QRegularExpression("name=\"([^\"]+)\"").globalMatch(html); m.hasNext();)
      anchorsOf[i].insert(m.next().captured(1));
    for (auto m = QRegularExpression("href=\"([^\"]*)\"").globalMatch(html); m.hasNext();) {
      QString link = m.next().captured(1);
      if (link.startsWith("#"))
        EXPECT_TRUE(anchorsOf[i].count(link.mid(1)) || html.contains("name=\"" + link.mid(1) + "\""))
            << pages[i] << " " << link.toStdString();
      else
        EXPECT_TRUE(link.startsWith("https://")) << pages[i] << " " << link.toStdString();
    }
  }
  EXPECT_EQ(anchorsOf[1], anchorsOf[0]);
  EXPECT_EQ(anchorsOf[2], anchorsOf[0]);
}

}  // namespace
