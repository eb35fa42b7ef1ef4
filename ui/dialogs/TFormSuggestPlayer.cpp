/*
 * Fills the suggestion dialog with one of two fixed wordings, shows it modally and reports whether
 * the user may be asked again. The two public methods differ only in the static Wording they hand
 * to Show, which translates each text, puts the upper-cased extension in place of @EXT@ and then
 * reads the don't-display box.
 */
#include "ui/dialogs/TFormSuggestPlayer.h"

#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "core/Translate.h"

#include <cctype>
#include <exception>

bool TFormSuggestPlayer::ShowNoPlayer(const std::string& extension) {
  // The texts are only marked for extraction here; TrText translates them each time the dialog is
  // shown.
  static constexpr Wording kWording = {
      NORVALE_TR_NOOP("SuggestPlayer", "You need a video player"),
      NORVALE_TR_NOOP("SuggestPlayer", "You downloaded a file it seems like you cannot play."),
      NORVALE_TR_NOOP("SuggestPlayer",
                      "You have just downloaded a file in @EXT@ format, and it seems like you do not have a player "
                      "on your system that can play this type of file. We have a player that can play almost all "
                      "movie and audio formats, including @EXT@ - it's called Orvex. Orvex is 100% free."),
      NORVALE_TR_NOOP("SuggestPlayer", "Click here to download Orvex to be able to play your @EXT@ file"),
  };
  // The return value is true when the user may be asked again for this type.
  return Show(kWording, extension);
}

bool TFormSuggestPlayer::ShowOtherPlayer(const std::string& extension) {
  static constexpr Wording kWording = {
      NORVALE_TR_NOOP("SuggestPlayer", "Do you want to try a new, free video player?"),
      NORVALE_TR_NOOP("SuggestPlayer", "Your current video player can probably play the file you downloaded, but ..."),
      NORVALE_TR_NOOP("SuggestPlayer",
                      "You have just downloaded a file in @EXT@ format, and it seems like you already have a player "
                      "that can play it.We also have a player that can play almost all movie and audio formats, "
                      "including @EXT@ - it's called Orvex. Orvex is 100% free and you are welcome to try it."),
      NORVALE_TR_NOOP("SuggestPlayer", "Click here to download Orvex to play your @EXT@ file"),
  };
  // Goes through the same Show path as ShowNoPlayer, so only the wording differs.
  return Show(kWording, extension);
}

void TFormSuggestPlayer::ButtonOKClick() { view_.closeDialog(); }

bool TFormSuggestPlayer::Show(const Wording& wording, const std::string& extension) {
  std::string upper = extension;
  // The cast to unsigned char keeps toupper defined for bytes above 127; ".mp4" becomes ".MP4".
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A dialog that fails to show must not stop the check: the answer is then
  // simply what the box says.
  try {
    // The setters run in order, so if one throws, the rest and showModal are skipped and the
    // dialog may never appear.
    view_.setCaption(TrText("SuggestPlayer", wording.caption));
    view_.setSubCaption(TrText("SuggestPlayer", wording.subCaption));
    view_.setDescription(ReplaceAll(TrText("SuggestPlayer", wording.description), "@EXT@", upper));
    view_.setWebLabel(ReplaceAll(TrText("SuggestPlayer", wording.webLabel), "@EXT@", upper));
    view_.showModal();
  } catch (const std::exception& e) {
    DebugLog(LOG_GENERAL, "TFormSuggestPlayer::Show: EXCEPTION %s", e.what());
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormSuggestPlayer::Show: EXCEPTION");
  }
  // Read even after a failure; because the check box keeps its state between showings, an earlier
  // tick still means "do not ask again".
  return !view_.dontDisplayChecked();
}
