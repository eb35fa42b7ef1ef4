#pragma once

#include <string>

// What the player-suggestion dialog's logic needs of its widgets.
class SuggestPlayerView {
 public:
  virtual ~SuggestPlayerView() = default;
  virtual void setCaption(const std::string& text) = 0;      // LabelCaption
  virtual void setSubCaption(const std::string& text) = 0;   // LabelSubCaption
  virtual void setDescription(const std::string& text) = 0;  // LabelDescription
  // WebLabel: a link to the Orvex download page with this text.
  virtual void setWebLabel(const std::string& text) = 0;
  virtual bool dontDisplayChecked() const = 0;  // CheckDontDisplay
  // Shows the dialog modally; returns when the user has closed it.
  virtual void showModal() = 0;
  virtual void closeDialog() = 0;
};

// The dialog that recommends Orvex for a file type. CheckDontDisplay keeps its
// state from one showing to the next.
class TFormSuggestPlayer {
 public:
  explicit TFormSuggestPlayer(SuggestPlayerView& view) : view_(view) {}

  // For an extension with no player: fills in the first wording, shows the
  // dialog and answers whether the user may be asked again for this type.
  bool ShowNoPlayer(const std::string& extension);
  // The same with the wording for an extension that already has a player.
  bool ShowOtherPlayer(const std::string& extension);
  void ButtonOKClick();

 private:
  struct Wording {
    const char* caption;
    const char* subCaption;
    const char* description;
    const char* webLabel;
  };
  bool Show(const Wording& wording, const std::string& extension);

  SuggestPlayerView& view_;
};
