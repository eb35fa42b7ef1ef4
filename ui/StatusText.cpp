/*
 * Turns the English status and reason texts that jobs carry into the user's language, only at
 * display time. ShownStatus takes off an "Error: " or preview-failed prefix and hands the rest to
 * ShownReason. ShownReason first looks for a reason that starts with one of kNamedReasons' fixed
 * parts, translates only that part and keeps the trailing name through Arg's %1. Any other text is
 * looked up whole. kKnownTexts is never read at run time.
 */
#include "ui/StatusText.h"

#include "core/Translate.h"

namespace {

// The statuses and reasons the engine and the window's logic write, marked
// here for lupdate: they are composed where the job runs and translated only
// where they are shown. One missing here is simply shown in English.
[[maybe_unused]] constexpr const char* kKnownTexts[] = {
    NORVALE_TR_NOOP("Status", "Queued"),
    NORVALE_TR_NOOP("Status", "Converting"),
    NORVALE_TR_NOOP("Status", "Reading the file\u2026"),
    NORVALE_TR_NOOP("Status", "Conversion done"),
    NORVALE_TR_NOOP("Status", "Stopped"),
    NORVALE_TR_NOOP("Status", "Done"),
    NORVALE_TR_NOOP("Status", "Done (copied, no quality lost)"),
    NORVALE_TR_NOOP("Status", "Done (subtitles not kept)"),
    NORVALE_TR_NOOP("Status", "Done (copied, no quality lost; subtitles not kept)"),
    NORVALE_TR_NOOP("Status", "Done (already converted)"),
    NORVALE_TR_NOOP("Status", "Done (copied, cut at a key frame)"),
    NORVALE_TR_NOOP("Status", "Preview\u2026"),
    NORVALE_TR_NOOP("Status", "The file does not say how long it is, so no stretch of it can be previewed"),
    NORVALE_TR_NOOP("Status", "Problem handling video"),
    NORVALE_TR_NOOP("Status", "The converter stopped making progress"),
    NORVALE_TR_NOOP("Status", "Lost track of the converter"),
    NORVALE_TR_NOOP("Status", "No space left on device"),
    NORVALE_TR_NOOP("Status", "Disk quota exceeded"),
    NORVALE_TR_NOOP("Status", "The converter could not finish writing the file"),
    NORVALE_TR_NOOP("Status", "Input/Output names are the same"),
    NORVALE_TR_NOOP("Status", "The converter wrote no output file"),
    NORVALE_TR_NOOP("Status", "The converter wrote an empty file"),
    NORVALE_TR_NOOP("Status", "The converter wrote an incomplete file"),
    NORVALE_TR_NOOP("Status", "The converted file has no picture"),
    NORVALE_TR_NOOP("Status", "The converted file has no sound"),
    NORVALE_TR_NOOP("Status", "The file does not exist"),
    NORVALE_TR_NOOP("Status", "This is a folder, not a video file"),
    NORVALE_TR_NOOP("Status", "This is a pipe, not a video file"),
    NORVALE_TR_NOOP("Status", "This is a device or special file, not a video file"),
    NORVALE_TR_NOOP("Status", "Permission denied"),
    NORVALE_TR_NOOP("Status", "Not a video file, or the file is damaged"),
    NORVALE_TR_NOOP("Status", "The file is empty"),
    NORVALE_TR_NOOP("Status", "This file has no picture or sound"),
    NORVALE_TR_NOOP("Status", "The file does not say how long it is, so it cannot be fitted under a size limit"),
    NORVALE_TR_NOOP("Status", "This format holds sound only: its bit rate decides its size"),
    NORVALE_TR_NOOP("Status", "A DVD's picture and bit rate are fixed by the disc"),
    // Why the desktop could not open a file (platform/LinuxShell.cpp).
    NORVALE_TR_NOOP("Status", "It does not exist (any more)."),
    NORVALE_TR_NOOP("Status",
                    "No program to open it was found. Installing a video player (or a desktop environment) provides "
                    "one."),
    NORVALE_TR_NOOP("Status", "The program set to open it failed, or none is set for this type of file."),
    NORVALE_TR_NOOP("Status", "xdg-open could not be run."),
};

// Reasons that end in a name (a path, a program, a format): the fixed part
// is translated, the name kept.
struct NamedReason {
  // The exact English start of the reason as its composer writes it, matched character for
  // character.
  const char* prefix;
  // The translatable form of the whole reason, with %1 standing for whatever follows prefix.
  const char* translatable;
};
// Searched in order, and the first prefix that matches wins.
constexpr NamedReason kNamedReasons[] = {
    {"Permission denied: ", NORVALE_TR_NOOP("Status", "Permission denied: %1")},
    {"This ffmpeg has no encoder for ", NORVALE_TR_NOOP("Status", "This ffmpeg has no encoder for %1")},
    {"Could not run ", NORVALE_TR_NOOP("Status", "Could not run %1")},
    {"Could not save ", NORVALE_TR_NOOP("Status", "Could not save %1")},
    {"Converter exited with code ", NORVALE_TR_NOOP("Status", "Converter exited with code %1")},
    {"Converter ended by signal ", NORVALE_TR_NOOP("Status", "Converter ended by signal %1")},
};

}  // namespace

std::string ShownReason(const std::string& reason) {
  for (const NamedReason& r : kNamedReasons) {
    std::string prefix = r.prefix;
    // Strictly longer than the prefix, so a reason that is the prefix alone is looked up whole
    // instead. For example, "Could not run ffmpeg" gives the translation of "Could not run %1"
    // with "ffmpeg" for %1.
    if (reason.size() > prefix.size() && reason.compare(0, prefix.size(), prefix) == 0)
      return Arg(TrText("Status", r.translatable), {reason.substr(prefix.size())});
  }
  // This also covers the plain reasons of kKnownTexts, such as "Permission denied" without the
  // colon, which is too short to match "Permission denied: ".
  return TrText("Status", reason);
}

std::string ShownStatus(const std::string& status) {
  const std::string errorPrefix = "Error: ";
  // compare with a count past the string's end compares only what is there, so a status shorter
  // than the prefix simply does not match.
  if (status.compare(0, errorPrefix.size(), errorPrefix) == 0)
    return Arg(Tr("Status", "Error: %1"), {ShownReason(status.substr(errorPrefix.size()))});
  // A preview failure's reason goes through ShownReason just like an error's, under its own
  // translated lead.
  const std::string previewPrefix = kPreviewFailedPrefix;
  if (status.compare(0, previewPrefix.size(), previewPrefix) == 0)
    return Arg(Tr("Status", "Preview failed: %1"), {ShownReason(status.substr(previewPrefix.size()))});
  // Whole-text lookup for the fixed statuses, such as "Queued" or "Done (copied, no quality
  // lost)".
  return TrText("Status", status);
}
