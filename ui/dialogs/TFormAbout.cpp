/*
 * Builds the About box's content and handles its keys. The constructor fills the title and version
 * line; FormShow probes the converter on the first showing only and caches the rich-text lines in
 * lines_. FormKeyDown closes on Escape or moves keySequenceStep through kKeySequence, toggling the
 * debug mask when the last key completes it. The converter sentence names only libraries whose
 * configure option appears in the probed configuration.
 */
#include "ui/dialogs/TFormAbout.h"

#include "BuildInfo.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "platform/SpecialFolders.h"
#include "ui/dialogs/HtmlText.h"
#include "ui/dialogs/Keys.h"
#include "ui/dialogs/Links.h"

#include <sstream>
#include <utility>

namespace {

constexpr const char* kAppName = "Norvale";

// The libraries Debian's ffmpeg is built with that matter for video and audio
// conversion, by the configure option that switches each on.
struct Library {
  const char* option;
  const char* name;
  const char* url;
  const char* licence;
};

constexpr Library kLibraries[] = {
    {"--enable-libx264", "x264", "https://www.videolan.org/developers/x264.html", "GPL"},
    {"--enable-libx265", "x265", "https://www.videolan.org/developers/x265.html", "GPL"},
    {"--enable-libvpx", "libvpx", "https://www.webmproject.org/code/", "Modified BSD license"},
    {"--enable-libaom", "libaom", "https://aomedia.googlesource.com/aom/", "BSD license"},
    {"--enable-libdav1d", "dav1d", "https://code.videolan.org/videolan/dav1d", "BSD license"},
    {"--enable-libsvtav1", "SVT-AV1", "https://gitlab.com/AOMediaCodec/SVT-AV1", "BSD license"},
    {"--enable-libxvid", "Xvid", "https://www.xvid.com/", "GPL"},
    {"--enable-libtheora", "libtheora", "https://www.theora.org/", "Modified BSD license"},
    {"--enable-libmp3lame", "LAME", "https://lame.sourceforge.io/", "LGPL"},
    {"--enable-libopus", "libopus", "https://opus-codec.org/", "Modified BSD license"},
    {"--enable-libvorbis", "libvorbis", "https://xiph.org/vorbis/", "Modified BSD license"},
    {"--enable-libspeex", "libspeex", "https://www.speex.org/", "Modified BSD license"},
};

// The licence names that are words, for lupdate; "GPL" and "LGPL" stay.
[[maybe_unused]] constexpr const char* kLicenceNames[] = {NORVALE_TR_NOOP("About", "BSD license"),
                                                          NORVALE_TR_NOOP("About", "Modified BSD license")};

// Splits on whitespace and compares whole words, so "--enable-libx264" does not match a longer
// option that merely starts with it.
bool HasOption(const std::string& configuration, const std::string& option) {
  std::istringstream words(configuration);
  std::string word;
  while (words >> word)
    if (word == option) return true;
  return false;
}

// Names only what the ffmpeg found was really built with, so the list stays
// true whichever build the user has.
std::string ConverterLine(const ConverterInfo& converter) {
  if (!converter.found)
    return Arg(Tr("About", "The video converter used in @@APPNAME@@ is %1 (not found)."),
               {HtmlLink(links::kFFmpegProject, "FFmpeg")});
  // The licence tag depends only on whether "--enable-gpl" is among the options.
  std::string ffmpeg = HtmlLink(links::kFFmpegProject, "FFmpeg " + converter.version) +
                       (HasOption(converter.configuration, "--enable-gpl") ? " (GPL)" : " (LGPL)");
  std::string libraries;
  // Libraries appear in table order; a configuration with only the x264 and opus options gives
  // "x264 (GPL), libopus (Modified BSD license)", each name linked and each licence translated.
  for (const Library& library : kLibraries) {
    if (!HasOption(converter.configuration, library.option)) continue;
    if (!libraries.empty()) libraries += ", ";
    libraries += HtmlLink(library.url, library.name) + " (" + TrText("About", library.licence) + ")";
  }
  // A build with none of the listed options gets the shorter sentence without a library list.
  if (libraries.empty()) return Arg(Tr("About", "The video converter used in @@APPNAME@@ is %1."), {ffmpeg});
  return Arg(Tr("About", "The video converter used in @@APPNAME@@ is %1 using the following libraries: %2."),
             {ffmpeg, libraries});
}

}  // namespace

TFormAbout::TFormAbout(AboutView& view, std::string converterProgram)
    : view_(view), converterProgram_(std::move(converterProgram)) {
  view_.setTitle(kAppName);
  view_.setVersionLine(VersionLine());
}

std::string TFormAbout::VersionLine() {
  return Arg(Tr("About", "Version %1. Build date: %2"), {NORVALE_VERSION, NORVALE_BUILD_DATE});
}

std::vector<std::string> TFormAbout::BuildListLines(const ConverterInfo& converter) {
  // The product link is written as raw markup rather than through HtmlLink so that its address can
  // be a placeholder filled in below.
  std::vector<std::string> lines = {
      Arg(Tr("About", "%1 is a video converter by %2."),
          {"<a href=\"@@APPTRACKINGURL@@\"><b>@@APPNAME@@</b></a>", HtmlLink(links::kMakerSite, "Tarnwick")}),
      "",
      ConverterLine(converter),
      "",
      Tr("About",
         "Source code, license texts and build instructions for all open source libraries used with FFmpeg are "
         "available <a href=\"@@APPSOURCEURL@@\">here</a>."),
  };
  // Placeholders are replaced after translation, so each translated text must keep the @@…@@
  // tokens for the names and addresses to appear.
  for (std::string& line : lines) {
    line = ReplaceAll(line, "@@APPNAME@@", kAppName);
    line = ReplaceAll(line, "@@APPTRACKINGURL@@", links::kHomePage);
    line = ReplaceAll(line, "@@APPSOURCEURL@@", links::kConverterSource);
  }
  return lines;
}

void TFormAbout::FormShow() {
  // Reset on every showing so a half-typed sequence from an earlier showing does not count.
  keySequenceStep = 0;
  // BuildListLines always returns five entries, so lines_ is empty only before the first showing;
  // the probe, which can take up to its timeout, therefore runs once per form.
  if (lines_.empty()) {
    lines_ = BuildListLines(ProbeConverter(converterProgram_));
    view_.setListLines(lines_);
  }
}

void TFormAbout::ButtonOKClick() { view_.closeDialog(); }

void TFormAbout::FormKeyDown(int key) {
  if (key == keys::Escape) {
    view_.closeDialog();
    return;
  }
  // Covers every key but the last; since the letters are distinct a key matches at most one index.
  // Typing N, V, L, O raises the step from 0 to 4.
  for (size_t i = 0; i + 1 < kKeySequence.size(); ++i) {
    if (key == kKeySequence[i]) {
      // A wrong key restarts from nothing, even when it is the first key.
      keySequenceStep = keySequenceStep == static_cast<int>(i) ? keySequenceStep + 1 : 0;
      return;
    }
  }
  // G toggles only when the step is 4; the step then returns to 0 whether or not it toggled, as it
  // does for any key outside the sequence.
  if (key == kKeySequence.back() && keySequenceStep == static_cast<int>(kKeySequence.size()) - 1) ToggleDebugLog();
  keySequenceStep = 0;
}

void TFormAbout::ToggleDebugLog() {
  Preferences& prefs = Config().prefs;
  // Any non-zero mask counts as on, so this press turns the log off.
  if (prefs.debugMask != 0) {
    prefs.debugMask = 0;
    ShowNotice("%s", Tr("About", "Debug log turned OFF").c_str());
    return;
  }
  // The folder is made at start-up; make sure it is still there, or the
  // notice would promise a log that is never written.
  platform::MakeFolders(prefs.debugLogFolder);
  // All bits set turns on every log category.
  prefs.debugMask = 0xFFFFFFFF;
  ShowNotice("%s", Arg(Tr("About", "Debug log turned ON - writing to %1"), {prefs.debugLogFile}).c_str());
}
