/*
 * Shows a caption and a rich-text message in a frameless, always-on-top tool window near the lower
 * right corner of the primary screen. popUp fills both labels, places the window, arms the close
 * timer and shows it. The close button and the single-shot timer only hide it, so the same window
 * is reused for the next notice. Links in the text are not opened here but handed to onLinkClick,
 * when it is set.
 */
#include "ui/qt/NoticeWindow.h"

#include "ui/qt/Style.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// No parent, so it is a top-level window of its own; its fixed 261 by 93 size is what popUp's
// placement subtracts.
NoticeWindow::NoticeWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setFixedSize(261, 93);
  setObjectName("NoticeWindow");
  setStyleSheet(QString("#NoticeWindow { background: %1; border: 1px solid %2; }")
                    .arg(QColor(norvale_style::kBase).name(), QColor(norvale_style::kBorder).name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 6, 6, 8);
  auto* top = new QHBoxLayout();
  caption_ = new QLabel("Norvale", this);
  caption_->setFont(norvale_style::HeadingFont(13, true));
  auto* close = new QToolButton(this);
  close->setText("\u2715");
  close->setAutoRaise(true);
  close->setToolTip(QCoreApplication::translate("NoticeWindow", "Close"));
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  top->addWidget(caption_, 1);
  top->addWidget(close);
  layout->addLayout(top);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::RichText);
  text_->setOpenExternalLinks(false);
  connect(text_, &QLabel::linkActivated, this, [this](const QString& target) {
    if (onLinkClick) onLinkClick(target);
  });
  layout->addWidget(text_, 1);
  closeTimer_.setSingleShot(true);
  connect(&closeTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void NoticeWindow::popUp(const QString& caption, const QString& text, int closeDelayMs) {
  caption_->setText(caption.isEmpty() ? "Norvale" : caption);
  text_->setText(text);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    // About 12 pixels in from the corner of the available area, which leaves out task bars.
    move(area.right() - width() - 12, area.bottom() - height() - 12);
  }
  setCloseDelay(closeDelayMs);
  show();
  raise();
}

// A zero or negative delay stops any running count, so the notice stays until closed; a positive
// one restarts the count from now.
void NoticeWindow::setCloseDelay(int closeDelayMs) {
  if (closeDelayMs > 0)
    closeTimer_.start(closeDelayMs);
  else
    closeTimer_.stop();
}
