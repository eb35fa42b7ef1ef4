// How the queue list reads: whole numbers and statuses, and a percentage
// that stands out from its bar. The real list on the offscreen platform.
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "norvale-test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) norvale_style::ApplyNorvaleStyle(*new QApplication(argc, argv));
  return *qApp;
}

class QueueListLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    list.resize(470, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  }

  int Width(const QString& text) const { return list.fontMetrics().horizontalAdvance(text); }
  int ColumnsWidth() const {
    int sum = 0;
    for (int c = 0; c < 4; ++c) sum += list.columnWidth(c);
    return sum;
  }

  QApplication& app = App();  // before any widget
  QueueListWidget list{nullptr};
};

// Sizes and statuses are shown whole, the name giving way when the room is
// short; the status takes the room the other columns leave, and the columns
// follow the rows as they come and go.
TEST_F(QueueListLooks, ColumnsFitTheirTexts) {
  list.resize(470, 200);  // the list in a window of the first size
  list.appendRow("holiday.mp4", {"0.29 MB", "", "Queued"}, 0);
  EXPECT_EQ(ColumnsWidth(), list.viewport()->width());
  int shortName = list.columnWidth(0);
  EXPECT_GE(shortName, Width("holiday.mp4"));

  list.appendRow("concert.mp4", {"111.36 MB", "100%", "Done (copied, no quality lost)"}, 0);
  list.appendRow("a-video-with-a-name-much-too-long-for-any-column-of-the-list.mp4", {"2 MB", "", "Queued"}, 0);
  EXPECT_GE(list.columnWidth(1), Width("111.36 MB"));
  EXPECT_GE(list.columnWidth(3), Width("Done (copied, no quality lost)"));
  EXPECT_GE(list.columnWidth(0), list.viewport()->width() / 5);  // the long name keeps a share
  EXPECT_EQ(ColumnsWidth(), list.viewport()->width());

  // A status that grows later is measured too; wider, the list shows it whole.
  const QString error = "Error: Not a video file, or the file is damaged";
  list.setSubText(0, 2, error.toStdString());
  list.resize(560, 200);
  EXPECT_GE(list.columnWidth(3), Width(error));
  EXPECT_EQ(ColumnsWidth(), list.viewport()->width());

  // With the long rows gone, the name column is back to its text's width.
  list.deleteRows(1, 2);
  QApplication::processEvents();
  EXPECT_EQ(list.columnWidth(0), shortName);
  EXPECT_EQ(ColumnsWidth(), list.viewport()->width());
}

// The percentage is drawn in the colour that contrasts with the part of the
// bar beneath it: no dark rim on a full bar, no white on an empty one.
TEST_F(QueueListLooks, ThePercentageContrastsWithItsBar) {
  struct Case {
    const char* progress;
    bool filled;
  } cases[] = {{"100%", true}, {"0%", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    list.deleteRows(0, list.rowCount());
    list.appendRow("clip.mp4", {"1 MB", c.progress, c.filled ? "Done" : "Converting"}, 0);
    QApplication::processEvents();
    QRect cell = list.visualRect(list.model()->index(0, 2));
    QImage shot = list.viewport()->grab().toImage();
    // Inside the bar, away from its rounded ends.
    QRect inside = cell.adjusted(8, 4, -8, -4);
    QColor bar(c.filled ? norvale_style::kAccent : norvale_style::kAccentLight);
    int text = 0;
    int wrong = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        int lightness = QColor(shot.pixel(x, y)).lightness();
        int difference = lightness - bar.lightness();
        if (std::abs(difference) > 40) ++text;
        // Text on a filled bar is lighter than it, on an empty bar darker.
        if (c.filled ? difference < -25 : difference > 25) ++wrong;
      }
    EXPECT_GT(text, 10);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
