/*
 * Gives the application its look: the Fusion style, a palette built from the shared colour
 * constants, the system's general font at 9 points and a style sheet for buttons, group boxes and
 * tabs. ApplyNorvaleStyle sets all four on the QApplication. HeadingFont starts from the
 * application font, so it only carries that font's family when called after ApplyNorvaleStyle.
 */
#include "ui/qt/Style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>

namespace norvale_style {
namespace {

// QColor::name() gives the "#rrggbb" form that the style sheet's placeholders expect, dropping any
// alpha.
QString Hex(QRgb rgb) { return QColor(rgb).name(); }

QPalette NorvalePalette() {
  QPalette p;
  p.setColor(QPalette::Window, kWindow);
  p.setColor(QPalette::WindowText, kText);
  p.setColor(QPalette::Base, kBase);
  p.setColor(QPalette::AlternateBase, kListBackground);
  p.setColor(QPalette::Text, kText);
  p.setColor(QPalette::Button, kWindow);
  p.setColor(QPalette::ButtonText, kText);
  p.setColor(QPalette::ToolTipBase, kBase);
  p.setColor(QPalette::ToolTipText, kText);
  p.setColor(QPalette::PlaceholderText, kMutedText);
  p.setColor(QPalette::Highlight, kAccent);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, kAccent);
  p.setColor(QPalette::LinkVisited, kAccent);
  p.setColor(QPalette::Mid, kBorder);
  // Disabled text in windows, edits and buttons all takes one colour, and a disabled edit's
  // background turns to the window colour so it reads as greyed out.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, kDisabledText);
  p.setColor(QPalette::Disabled, QPalette::Base, kWindow);
  return p;
}

// The arguments fill %1 to %7 in order: %1 is the border and %3 the accent, which serves hover,
// default, focus, group titles and the selected tab.
QString StyleSheet() {
  // Only what Fusion does not already do well: softer buttons, titled group
  // boxes in the accent colour, flat tabs.
  return QStringLiteral(R"(
QPushButton {
  padding: 4px 16px; min-height: 17px;
  border: 1px solid %1; border-radius: 4px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 %2);
}
QPushButton:hover { border-color: %3; }
QPushButton:pressed { background: %4; }
QPushButton:default { border-color: %3; }
QPushButton:focus, QToolButton:focus { border: 2px solid %3; border-radius: 4px; }
QPushButton:disabled { color: %5; background: %2; }
QGroupBox {
  border: 1px solid %1; border-radius: 5px;
  margin-top: 0.8em; padding: 8px 6px 4px 6px;
}
QGroupBox::title {
  subcontrol-origin: margin; left: 10px; padding: 0 3px;
  color: %3; font-weight: bold;
}
QTabWidget::pane { border: 1px solid %1; border-radius: 4px; top: -1px; background: %6; }
QTabBar::tab {
  padding: 5px 16px; margin-right: 2px;
  border: 1px solid %1; border-bottom: none;
  border-top-left-radius: 4px; border-top-right-radius: 4px;
  background: %2; color: %7;
}
QTabBar::tab:selected { background: %6; color: %3; font-weight: bold; }
QTabBar::tab:hover:!selected { background: %4; }
)")
      .arg(Hex(kBorder), Hex(qRgb(233, 238, 243)), Hex(kAccent), Hex(kAccentLight), Hex(kDisabledText),
           Hex(kListBackground), Hex(kMutedText));
}

}  // namespace

void ApplyNorvaleStyle(QApplication& app) {
  // The palette is set after the style because changing the application style resets the palette.
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  app.setPalette(NorvalePalette());
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(9);
  app.setFont(font);
  app.setStyleSheet(StyleSheet());
}

// Sized in pixels rather than points, so headings stay the same size in pixels whatever the base
// point size.
QFont HeadingFont(int pixelSize, bool bold) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// The stretch comes first so the button sits at the right end, and any widget added later lands to
// its right.
QHBoxLayout* ButtonRow(QPushButton* button) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(button);
  return row;
}

}  // namespace norvale_style
