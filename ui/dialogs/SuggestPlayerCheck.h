#pragma once

#include <string>

class TFormSuggestPlayer;

// The main window's suggestion lock, as the check needs it. The window passes
// itself; the caller's file and line go into the lock's owner text and trace.
class SuggestLocking {
 public:
  virtual ~SuggestLocking() = default;
  virtual bool LockSuggest(const char* file, int line) = 0;
  virtual bool UnlockSuggest(const char* file, int line) = 0;
};

// The main window's handling of UM_CHECK_SUGGEST_PLAYER (its
// MessageHandler_CheckSuggestPlayer forwards the message's first parameter
// here): unless the user declined it for this type or Orvex already plays it,
// suggest Orvex for one of three file types and store the user's answer.
class SuggestPlayerCheck {
 public:
  SuggestPlayerCheck(SuggestLocking& window, TFormSuggestPlayer& form) : window_(window), form_(form) {}

  // extId: 1 ".MP4", 2 ".FLV", 3 ".3GP"; any other id does nothing.
  void run(int extId);

  // The extension and MIME type of an id; empty for an unknown id.
  static std::string ExtensionOf(int extId);
  static std::string MimeTypeOf(int extId);

 private:
  SuggestLocking& window_;
  TFormSuggestPlayer& form_;
};
