/*
 * Shows local HTML help in a QTextBrowser that does its own link handling. The browser does not
 * follow links itself, so each clicked anchor goes to follow. follow loads local targets in place
 * and passes any other URL to onOutsideLink. showPage loads a page, limits the window's size only
 * while it is hidden, and brings it forward. Back walks the browser's history, and Escape closes
 * the window.
 */
#include "ui/qt/HelpWindow.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName("help");
  setWindowTitle(QCoreApplication::translate("HelpWindow", "Norvale Help"));
  browser_->setOpenLinks(false);  // every link goes through follow()
  browser_->setAccessibleName(windowTitle());
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { follow(link); });

  auto* back = new QPushButton(QCoreApplication::translate("HelpWindow", "Back"), this);
  back->setEnabled(false);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  // Back is enabled only while the browser has a page to go back to.
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(back, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(browser_, 1);
  layout->addWidget(buttons);
  resize(720, 600);
}

void HelpWindow::showPage(const QString& path) {
  QUrl page = QUrl::fromLocalFile(path);
  // Skips setSource when this page is already shown, so asking for it again does not reload it.
  if (browser_->source() != page) browser_->setSource(page);
  // Never larger than the screen it opens on.
  if (!isVisible() && screen()) resize(size().boundedTo(screen()->availableGeometry().size() * 9 / 10));
  show();
  raise();
  activateWindow();
}

void HelpWindow::follow(const QUrl& link) {
  // Relative links and anchors are parts of the help; a file link too.
  QUrl target = browser_->source().resolved(link);
  if (target.isLocalFile()) {
    browser_->setSource(target);
    return;
  }
  // With onOutsideLink unset, an outside link does nothing.
  if (onOutsideLink) onOutsideLink(target.toString());
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
