#pragma once

#include <QColor>
#include <QFont>
#include <QRgb>

class QApplication;
class QHBoxLayout;
class QPushButton;

// Norvale's look, shared by the main window and every dialog: the Fusion style
// with a calm light palette of our own and one accent colour.
namespace norvale_style {

inline constexpr QRgb kWindow = qRgb(240, 243, 246);          // dialog and window background
inline constexpr QRgb kBase = qRgb(255, 255, 255);            // edits, drop-downs
inline constexpr QRgb kListBackground = qRgb(246, 249, 251);  // the queue list and the About list
inline constexpr QRgb kText = qRgb(34, 42, 53);
inline constexpr QRgb kMutedText = qRgb(104, 114, 126);  // secondary lines (versions, hints)
inline constexpr QRgb kDisabledText = qRgb(150, 158, 166);
inline constexpr QRgb kBorder = qRgb(201, 210, 219);
inline constexpr QRgb kAccent = qRgb(38, 115, 178);          // links, selection, headings
inline constexpr QRgb kAccentLight = qRgb(220, 233, 244);    // hover and pressed fills
inline constexpr QRgb kNoticeBackground = qRgb(52, 61, 72);  // dark boxes with white text

// Fusion style, palette, the default sans font at 9 pt and a small style sheet
// for buttons, group boxes and tabs. Call once, before any window is built.
void ApplyNorvaleStyle(QApplication& app);

// The row at the bottom of a dialog: the button on the right.
QHBoxLayout* ButtonRow(QPushButton* button);

// The application font at a given pixel size, for headings.
QFont HeadingFont(int pixelSize, bool bold);

}  // namespace norvale_style
