/*
 * Maps the platform's icon to Qt's, anything but Warning or Error becoming Information, and shows
 * a modal OK box over the active window, returning once it is closed.
 */
#include "ui/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

void QtMessageBoxes::show(platform::BoxIcon icon, const std::string& caption, const std::string& text) {
  QMessageBox::Icon qtIcon = icon == platform::BoxIcon::Warning ? QMessageBox::Warning
                             : icon == platform::BoxIcon::Error ? QMessageBox::Critical
                                                                : QMessageBox::Information;
  QMessageBox box(qtIcon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}
