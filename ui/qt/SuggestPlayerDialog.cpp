/*
 * Builds the player-suggestion dialog and acts as the view of the TFormSuggestPlayer it owns. The
 * form drives the dialog through the private SuggestPlayerView overrides, which set label texts,
 * read the check box, show the dialog modally and close it. Clicks on OK go back to the form, and
 * an activated link goes to the platform shell.
 */
#include "ui/qt/SuggestPlayerDialog.h"

#include "core/Translate.h"
#include "platform/Shell.h"
#include "ui/dialogs/HtmlText.h"
#include "ui/dialogs/Links.h"
#include "ui/qt/Style.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Designed size in pixels: the width is kept as it is, and the height is only a lower bound.
constexpr int kClientWidth = 398;
constexpr int kClientHeight = 205;

}  // namespace

SuggestPlayerDialog::SuggestPlayerDialog(QWidget* parent)
    : QDialog(parent),
      LabelCaption(new QLabel(QCoreApplication::translate("SuggestPlayer", "You need a video player"), this)),
      LabelSubCaption(new QLabel(
          QCoreApplication::translate("SuggestPlayer", "You downloaded a file it seems like you cannot play."), this)),
      LabelDescription(new QLabel(this)),
      WebLabel(new QLabel(this)),
      CheckDontDisplay(new QCheckBox(
          QCoreApplication::translate("SuggestPlayer", "Do not suggest a player for this type of file again"), this)),
      ButtonOK(new QPushButton(QCoreApplication::translate("SuggestPlayerDialog", "OK"), this)),
      form_(*this) {
  setWindowTitle(QString());
  LabelCaption->setFont(norvale_style::HeadingFont(16, false));
  LabelCaption->setWordWrap(true);
  LabelCaption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(norvale_style::kAccent).name()));
  // These three labels show their text literally, so characters such as < or & in a caption are
  // never read as markup.
  for (QLabel* label : {LabelCaption, LabelSubCaption, LabelDescription}) label->setTextFormat(Qt::PlainText);
  LabelSubCaption->setWordWrap(true);
  LabelDescription->setWordWrap(true);
  LabelDescription->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(norvale_style::kMutedText).name()));
  WebLabel->setWordWrap(true);
  // Rich text is used only here, because setWebLabel wraps its text in an HTML link.
  WebLabel->setTextFormat(Qt::RichText);
  // The shell opens the page, so the link works the same as every other link
  // of Norvale (and tests can see what was opened).
  WebLabel->setOpenExternalLinks(false);
  WebLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(WebLabel, &QLabel::linkActivated, this,
          [](const QString& url) { platform::GetShell().open(url.toStdString()); });
  // This is the initial wording; a later setWebLabel call replaces it with the same download link
  // around new text.
  setWebLabel(Tr("SuggestPlayer", "Click here to download Orvex to be able to play your @EXT@ file"));

  ButtonOK->setDefault(true);
  // OK only notifies the form; the dialog closes when closeDialog is called.
  connect(ButtonOK, &QPushButton::clicked, this, [this] { form_.ButtonOKClick(); });

  QHBoxLayout* bottom = norvale_style::ButtonRow(ButtonOK);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(6);
  layout->addWidget(LabelCaption);
  layout->addWidget(LabelSubCaption);
  layout->addWidget(LabelDescription);
  layout->addWidget(WebLabel);
  layout->addSpacing(4);
  layout->addWidget(CheckDontDisplay);
  layout->addStretch(1);
  layout->addLayout(bottom);

  FitHeight();
}

// Sizes the dialog for the current texts. If the wrapped labels need 240 px at the 398 px width,
// the dialog becomes 398 by 240; if they need 180, it stays 398 by 205.
void SuggestPlayerDialog::FitHeight() {
  // The width is fixed; the height follows the wording (the two differ in
  // length, and fonts differ between desktops), never below the designed one.
  setFixedSize(kClientWidth, std::max(kClientHeight, layout()->totalHeightForWidth(kClientWidth)));
}

void SuggestPlayerDialog::setCaption(const std::string& text) { LabelCaption->setText(QString::fromStdString(text)); }

void SuggestPlayerDialog::setSubCaption(const std::string& text) {
  LabelSubCaption->setText(QString::fromStdString(text));
}

void SuggestPlayerDialog::setDescription(const std::string& text) {
  LabelDescription->setText(QString::fromStdString(text));
}

void SuggestPlayerDialog::setWebLabel(const std::string& text) {
  WebLabel->setText(QString::fromStdString(HtmlLink(links::kOrvexDownload, text)));
}

bool SuggestPlayerDialog::dontDisplayChecked() const { return CheckDontDisplay->isChecked(); }

void SuggestPlayerDialog::showModal() {
  // Texts set since construction may wrap to more lines, so the height is measured again before
  // the blocking exec.
  FitHeight();
  exec();
}

// accept ends the exec started in showModal.
void SuggestPlayerDialog::closeDialog() { accept(); }
