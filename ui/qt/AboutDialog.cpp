#include "ui/qt/AboutDialog.h"

#include "BuildInfo.h"

#include "platform/Shell.h"
#include "ui/dialogs/Keys.h"
#include "ui/qt/Style.h"

#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 485;
constexpr int kClientHeight = 284;

}  // namespace

AboutDialog::AboutDialog(QWidget* parent, const std::string& converterProgram)
    : QDialog(parent),
      sLabelFX1(new QLabel(this)),
      sLabelFX2(new QLabel(this)),
      HTMListBox1(new QTextBrowser(this)),
      ButtonOK(new QPushButton(QCoreApplication::translate("AboutDialog", "OK"), this)),
      form_(*this, converterProgram) {
  setWindowTitle(QCoreApplication::translate("AboutDialog", "About"));
  sLabelFX1->setFont(norvale_style::HeadingFont(16, true));
  sLabelFX1->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(norvale_style::kAccent).name()));
  sLabelFX2->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(norvale_style::kMutedText).name()));

  // The shell opens links, so the browser never navigates away from the list.
  HTMListBox1->setOpenLinks(false);
  HTMListBox1->setOpenExternalLinks(false);
  HTMListBox1->setFrameShape(QFrame::StyledPanel);
  HTMListBox1->setStyleSheet(
      QStringLiteral("QTextBrowser { background: %1; }").arg(QColor(norvale_style::kListBackground).name()));
  connect(HTMListBox1, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { platform::GetShell().open(url.toString().toStdString()); });

  ButtonOK->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { form_.ButtonOKClick(); });

  QHBoxLayout* buttons = norvale_style::ButtonRow(ButtonOK);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->setSpacing(4);
  layout->addWidget(sLabelFX1);
  layout->addWidget(sLabelFX2);
  layout->addSpacing(6);
  layout->addWidget(HTMListBox1, 1);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  for (QObject* target :
       {static_cast<QObject*>(this), static_cast<QObject*>(ButtonOK), static_cast<QObject*>(HTMListBox1)})
    target->installEventFilter(this);
  setFixedSize(kClientWidth, kClientHeight);
}

int AboutDialog::LogicKey(int qtKey) {
  if (qtKey == Qt::Key_Escape) return keys::Escape;
  // Qt's letter and digit codes are their upper-case characters, as ours are.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  return keys::Other;
}

void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window manager showing the dialog again (after minimising) is not a new
  // showing: reloading then would throw away what the user is editing.
  if (!event->spontaneous()) form_.FormShow();
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  // A key the focused widget ignores travels on to the dialog; count it once,
  // where it first arrived.
  QWidget* receiver = focusWidget() ? focusWidget() : this;
  if (watched != receiver) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  switch (keyEvent->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
      return false;  // modifiers alone are not keys of the sequence
    default:
      break;
  }
  int key = LogicKey(keyEvent->key());
  form_.FormKeyDown(key);
  return key == keys::Escape;  // the logic has closed the box already
}

void AboutDialog::setTitle(const std::string& text) { sLabelFX1->setText(QString::fromStdString(text)); }

void AboutDialog::setVersionLine(const std::string& text) {
  // The logic writes the build date as the build recorded it, in English
  // ("December 03, 2026"); the user reads it as the locale writes a date,
  // without the weekday.
  QString line = QString::fromStdString(text);
  QDate built = QLocale::c().toDate(NORVALE_BUILD_DATE, "MMMM dd, yyyy");
  if (built.isValid()) {
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression("dddd[,.]?\\s*"));
    line.replace(NORVALE_BUILD_DATE, QLocale().toString(built, format));
  }
  sLabelFX2->setText(line);
}

void AboutDialog::setListLines(const std::vector<std::string>& lines) {
  QString html;
  for (const std::string& line : lines)
    html += line.empty() ? QStringLiteral("<p style=\"margin:0\">&nbsp;</p>")
                         : QStringLiteral("<p style=\"margin:0\">%1</p>").arg(QString::fromStdString(line));
  HTMListBox1->setHtml(html);
}

void AboutDialog::closeDialog() { accept(); }
