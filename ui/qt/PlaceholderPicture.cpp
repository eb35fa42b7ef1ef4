/*
 * Draws the guide that fills the queue's place: a rounded frame, a film strip with a play sign, a
 * heading, a hint and an accent-coloured button at the fixed kButton rectangle. The widget gives
 * that area no meaning of its own: moves go out through onMouseMove, and after each one handCursor
 * says whether the pointer is over the button, which sets the cursor and the hover_ shade the next
 * paint uses. A left release calls onClick and Space or Enter calls onActivate, leaving the action
 * to the owner. Focus changes only repaint, adding or dropping the dotted ring.
 */
#include "ui/qt/PlaceholderPicture.h"

#include "ui/qt/Style.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The drawn button covers the clickable area of the picture exactly.
const QRect kButton(294, 100, 152, 40);

}  // namespace

PlaceholderPicture::PlaceholderPicture(QWidget* parent) : QWidget(parent) {
  // Move events then come without a pressed button too, so the hover shade follows the pointer.
  setMouseTracking(true);
  // Its button is reachable with Tab like any other.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QCoreApplication::translate("PlaceholderPicture", "Add your videos"));
  setAccessibleDescription(QCoreApplication::translate(
      "PlaceholderPicture", "Choose the manufacturer and the device below, then add your video files."));
}

void PlaceholderPicture::paintEvent(QPaintEvent*) {
  using namespace norvale_style;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-pixel pen on whole pixels, so the antialiased border is sharp
  // and not clipped at the edges.
  QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(kBorder), 1));
  p.setBrush(QColor(kListBackground));
  p.drawRoundedRect(frame, 4, 4);

  // A film strip, drawn: Norvale's picture for "your videos".
  QRectF film(28, 30, 86, 64);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kAccent));
  p.drawRoundedRect(film, 6, 6);
  p.setBrush(QColor(kListBackground));
  // Five holes along each edge, 16 apart: the first starts 6 in and the last ends at 6 + 4 * 16 +
  // 8 = 78 of the strip's 86.
  for (int i = 0; i < 5; ++i) {
    p.drawRect(QRectF(film.left() + 6 + i * 16, film.top() + 5, 8, 6));
    p.drawRect(QRectF(film.left() + 6 + i * 16, film.bottom() - 11, 8, 6));
  }
  QPainterPath play;
  play.moveTo(film.center() + QPointF(-9, -12));
  play.lineTo(film.center() + QPointF(13, 0));
  play.lineTo(film.center() + QPointF(-9, 12));
  play.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(play);

  p.setPen(QColor(kText));
  p.setFont(HeadingFont(17, true));
  p.drawText(QRect(134, 30, 330, 26), Qt::AlignLeft | Qt::AlignVCenter,
             QCoreApplication::translate("PlaceholderPicture", "Convert videos for your device"));
  p.setPen(QColor(kMutedText));
  p.setFont(font());
  p.drawText(QRect(134, 58, 330, 36), Qt::AlignLeft | Qt::TextWordWrap,
             QCoreApplication::translate("PlaceholderPicture",
                                         "Choose the manufacturer and the device below, then add your video files."));

  p.setPen(Qt::NoPen);
  p.setBrush(hover_ ? QColor(kAccent).darker(115) : QColor(kAccent));
  p.drawRoundedRect(QRectF(kButton), 6, 6);
  p.setPen(Qt::white);
  QFont bold = font();
  bold.setBold(true);
  // The button's area is fixed (the window's logic knows it); a longer
  // caption, as in German, gets a smaller font rather than being cut.
  const QString caption = buttonText();
  // Shrinks the bold font until the caption fits the button less 6 pixels a side, by 1 pixel for a
  // pixel-sized font or half a point otherwise; a floor of 8 pixels or 6 points ends the loop even
  // if it still does not fit.
  while (QFontMetricsF(bold).horizontalAdvance(caption) > kButton.width() - 12) {
    if (bold.pixelSize() > 0) {
      if (bold.pixelSize() <= 8) break;
      bold.setPixelSize(bold.pixelSize() - 1);
    } else {
      if (bold.pointSizeF() <= 6) break;
      bold.setPointSizeF(bold.pointSizeF() - 0.5);
    }
  }
  p.setFont(bold);
  p.drawText(kButton, Qt::AlignCenter, caption);
  if (hasFocus()) {
    p.setPen(QPen(QColor(kText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(kButton).adjusted(-3, -3, 3, 3), 8, 8);
  }
}

QString PlaceholderPicture::buttonText() {
  return "+  " + QCoreApplication::translate("PlaceholderPicture", "Add your videos");
}

void PlaceholderPicture::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // Without onActivate these keys go on to QWidget like any other.
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && onActivate) {
    onActivate();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlaceholderPicture::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PlaceholderPicture::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PlaceholderPicture::mousePressEvent(QMouseEvent* event) {
  // Taken here, so the release that makes the click comes here too.
  event->accept();
}

void PlaceholderPicture::mouseMoveEvent(QMouseEvent* event) {
  QPoint pos = event->position().toPoint();
  if (onMouseMove) onMouseMove(pos.x(), pos.y());
  bool hand = handCursor && handCursor();
  setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (hand != hover_) {
    hover_ = hand;
    update();
  }
}

// Fires on a left release anywhere in the widget; whether it fell on the button is for onClick's
// owner to judge.
void PlaceholderPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClick) onClick();
}

// Reporting -1, -1 tells the owner the pointer has gone, and the hover shade and hand cursor are
// cleared at once.
void PlaceholderPicture::leaveEvent(QEvent*) {
  if (onMouseMove) onMouseMove(-1, -1);
  hover_ = false;
  setCursor(Qt::ArrowCursor);
  update();
}
