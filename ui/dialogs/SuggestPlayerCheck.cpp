#include "ui/dialogs/SuggestPlayerCheck.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "platform/Shell.h"
#include "ui/dialogs/TFormSuggestPlayer.h"

#include <optional>

namespace {

struct FileType {
  int id;
  const char* extension;
  const char* mimeType;  // what the desktop registers players for
  bool Preferences::*suggest;
};

constexpr FileType kFileTypes[] = {
    {1, ".MP4", "video/mp4", &Preferences::SuggestPlayerMP4},
    {2, ".FLV", "video/x-flv", &Preferences::SuggestPlayerFLV},
    {3, ".3GP", "video/3gpp", &Preferences::SuggestPlayer3GP},
};

const FileType* Find(int extId) {
  for (const FileType& type : kFileTypes)
    if (type.id == extId) return &type;
  return nullptr;
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

// Releases the suggestion lock on every way out, a thrown error included.
class SuggestLockGuard {
 public:
  explicit SuggestLockGuard(SuggestLocking& window) : window_(window) { window_.LockSuggest(__FILE_NAME__, __LINE__); }
  ~SuggestLockGuard() { window_.UnlockSuggest(__FILE_NAME__, __LINE__); }
  SuggestLockGuard(const SuggestLockGuard&) = delete;
  SuggestLockGuard& operator=(const SuggestLockGuard&) = delete;

 private:
  SuggestLocking& window_;
};

}  // namespace

std::string SuggestPlayerCheck::ExtensionOf(int extId) {
  const FileType* type = Find(extId);
  return type ? type->extension : "";
}

std::string SuggestPlayerCheck::MimeTypeOf(int extId) {
  const FileType* type = Find(extId);
  return type ? type->mimeType : "";
}

void SuggestPlayerCheck::run(int extId) {
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: BEGIN");
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: ext_id [%d]", extId);
  SuggestLockGuard lock(window_);

  // The flags are written only here and by the settings load, both on the
  // user-interface thread, so the preferences lock is not needed.
  Preferences& prefs = Config().prefs;
  const FileType* type = Find(extId);
  bool suggest = type && prefs.*type->suggest;
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: decision 1 [%s]", YesNo(suggest));
  if (!suggest) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: END");
    return;
  }

  // The desktop file of the default application stands for the registered
  // type name: empty means no player, no answer means the lookup failed.
  std::optional<std::string> player;
  try {
    player = platform::GetShell().defaultApplication(type->mimeType);
  } catch (...) {
    player.reset();
  }
  // The three trace lines keep their wording ("registry" for the desktop's
  // default-application lookup) on purpose, so existing log readers and
  // greps keep working.
  if (!player) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: Exception checking registry");
  } else if (player->empty()) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: Could not open registry key [%s]",
             type->extension);
  } else {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: Current player registered [%s]",
             player->c_str());
  }
  bool lookedUp = player.has_value();
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: decision 2 [%s]", YesNo(lookedUp));

  bool askAgain = true;
  bool shown = lookedUp;
  if (lookedUp) {
    if (player->empty())
      askAgain = form_.ShowNoPlayer(type->extension);
    else if (player->find("Orvex") != std::string::npos)
      shown = false;
    else
      askAgain = form_.ShowOtherPlayer(type->extension);
  }
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: decision 3 [%s]", YesNo(shown));

  // Only an answer the user actually gave is stored.
  if (shown) {
    prefs.*type->suggest = askAgain;
    if (!Config().SaveToRegistry())
      DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: could not save the answer");
  }
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_CheckSuggestPlayer: END");
}
