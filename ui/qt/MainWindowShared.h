#pragma once

// What the main window's files share: its sizes and the passage between Qt's
// strings and the logic's UTF-8 ones.
#include <QString>

#include <string>

namespace norvale_mainwindow {

// The window's first size, and its smallest: the list keeps room for a few
// rows beside the buttons.
constexpr int kClientWidth = 604;
constexpr int kClientHeight = 432;
constexpr int kButtonWidth = 99;

inline QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string Std(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace norvale_mainwindow
