// The window in German: a process of its own, as the language is taken from
// the locale once, when the translations are loaded at the start.
#include "core/Configuration.h"
#include "core/Translate.h"
#include "platform/QtEventLoop.h"
#include "tests/ui/FormTestSupport.h"
#include "tests/ui/GermanWindowTestSupport.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

class GermanWindowTest : public GermanWindowFixture {
 protected:
  void Select(int row) {
    QueueListWidget* list = window->listviewQueue();
    list->setCurrentIndex(list->model()->index(row, 0));
  }
};

TEST_F(GermanWindowTest, ShowsItsControlsInGerman) {
  ASSERT_EQ(translations->language(), "de");
  // Buttons keep their English names for the code that looks them up.
  ASSERT_NE(window->button("Add file(s)"), nullptr);
  EXPECT_EQ(window->button("Add file(s)")->text(), "Hinzufügen");
  EXPECT_EQ(window->button("Settings")->text(), "Einstellungen");
  EXPECT_EQ(window->button("Help")->accessibleName(), "Hilfe");
  QStringList labels;
  for (QLabel* l : window->findChildren<QLabel*>()) labels << l->text();
  for (const char* text : {"Speichern in Ordner", "Erweiterte Optionen", "Hersteller", "Gerät", "Seitenverhältnis"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
  EXPECT_FALSE(labels.contains("Advanced options"));
  QueueListWidget* list = window->listviewQueue();
  EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Größe");
  // Qt's own buttons come from Qt's German translation.
  QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
  EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), "Schließen");
}

// Statuses are shown in German, while the code that compares them still
// reads the English ones: the converted row opens, the failed one has
// details, the counts are right.
TEST_F(GermanWindowTest, ShowsStatusesInGermanAndStillTellsThemApart) {
  window->setPlaceholderVisible(false);
  qtForm->AddFileToQueue(Source("holiday.avi", std::string(3 * 1048576, 'x')));
  qtForm->AddFileToQueue(Source("broken-fail.mkv"));
  QueueListWidget* list = window->listviewQueue();
  ASSERT_EQ(list->rowCount(), 2);
  // Each job's end reaches the window after its status does.
  ProcessUntil([&] {
    return list->subText(0, 2) == "Done" && list->subText(1, 2).rfind("Error: ", 0) == 0 && Ended(0) && Ended(1) &&
           window->statusLine()->text().startsWith("1 von 2 fertig");
  });
  auto shown = [list](int row, int column) { return list->model()->index(row, column).data().toString(); };
  EXPECT_EQ(shown(0, 3), "Fertig");
  EXPECT_EQ(shown(1, 3), "Fehler: Keine Videodatei, oder die Datei ist beschädigt");
  EXPECT_EQ(shown(0, 1), "3 MB");

  Select(0);
  EXPECT_TRUE(qtForm->IsSelectedConverted());
  Select(1);
  EXPECT_FALSE(qtForm->IsSelectedConverted());
  EXPECT_TRUE(qtForm->HasDetailsSelected());
  QString statusLine = window->statusLine()->text();
  EXPECT_TRUE(statusLine.contains("1 fehlgeschlagen")) << statusLine.toStdString();

  // To look at: do the longer German texts fit?
  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  window->setSaveToText("/home/du/Videos/");
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-de.png"));
}

}  // namespace
