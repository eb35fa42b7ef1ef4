#include "profiles/ProfileChoices.h"

#include "core/CommandLine.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"

namespace {

// 1-based position of text inside field, 0 when it does not occur (the trace
// shows the position so a near miss can be told from a miss).
int Position(const std::string& field, const std::string& text) {
  size_t at = field.find(text);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

const OutputFormat* ProfileChoices::matchingFormat() const {
  const OutputDevice* device = selectedDevice();
  if (!device) return nullptr;
  const OutputFormat* found = nullptr;
  for (const OutputFormat& f : device->formats) {
    if (f.ext != ComboFormat.currentText() || f.video_codec != ComboVideoCodec.currentText() ||
        f.audio_codec != ComboAudioCodec.currentText())
      continue;
    if (ComboKbps.itemIndex() >= 0 && f.kbps != ComboKbps.currentText()) continue;
    if (ComboResolution.itemIndex() >= 0 && Position(f.resolutions, ComboResolution.currentText()) == 0) continue;
    if (ComboAspectRatio.itemIndex() >= 0 && Position(f.aspect_ratios, ComboAspectRatio.currentText()) == 0) continue;
    found = &f;  // the last that agrees, as below
  }
  return found;
}

bool ProfileChoices::FindConvertCommand(std::string& exe, std::string& cmd, std::string& ext, std::string* traits) {
  const std::string format = ComboFormat.currentText();
  const std::string video = ComboVideoCodec.currentText();
  const std::string audio = ComboAudioCodec.currentText();
  const std::string kbps = ComboKbps.currentText();
  const std::string resolution = ComboResolution.currentText();
  const std::string aspect = ComboAspectRatio.currentText();

  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: BEGIN");
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboManufacturer->ItemIndex: %d",
           ComboManufacturer.itemIndex());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboDevices->ItemIndex.....: %d", ComboDevices.itemIndex());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboFormat->Text.....: [%s]", format.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboVideoCodec->Text.: [%s]", video.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboAudioCodec->Text.: [%s]", audio.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboKbps->Text.......: [%s]", kbps.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboResolution->Text.: [%s]", resolution.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ComboAspectRatio->Text: [%s]", aspect.c_str());

  const OutputDevice* device = selectedDevice();
  if (!device) {
    ShowWarning("%s", Configuration::GetText("MSG_SELECT_DEVICE",
                                             "Please select a manufacturer and device before adding your video files")
                          .c_str());
    return false;
  }
  DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Device selected, checking values");
  if (device->formats.empty()) {
    ShowWarning("%s", Configuration::GetText("MSG_NO_OUTPUT_FORMATS", "No output formats found for device").c_str());
    return false;
  }

  const bool kbpsChosen = ComboKbps.itemIndex() >= 0;
  const bool resolutionChosen = ComboResolution.itemIndex() >= 0;
  const bool aspectChosen = ComboAspectRatio.itemIndex() >= 0;

  // Every format is examined, so when several agree the last one wins.
  bool found = false;
  for (const OutputFormat& f : device->formats) {
    int resolutionAt = Position(f.resolutions, resolution);
    int aspectAt = Position(f.aspect_ratios, aspect);
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Compare ext.. [%s] [%s]", f.ext.c_str(), format.c_str());
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Compare video [%s] [%s]", f.video_codec.c_str(),
             video.c_str());
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Compare audio [%s] [%s]", f.audio_codec.c_str(),
             audio.c_str());
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Compare kbps. [%s] [%s]", f.kbps.c_str(), kbps.c_str());
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Compare res.. [%s] [%s] (%d)", f.resolutions.c_str(),
             resolution.c_str(), resolutionAt);
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Compare asp.. [%s] [%s] (%d)", f.aspect_ratios.c_str(),
             aspect.c_str(), aspectAt);

    if (f.ext != format || f.video_codec != video || f.audio_codec != audio) {
      DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ext, video and audio NOT OK");
      continue;
    }
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ext, video and audio OK");

    // The lists show entries without the "*" default marker while the stored
    // lists keep it, so the option tests look for the text inside the field.
    bool matches = true;
    if (kbpsChosen && f.kbps != kbps) {
      DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: kbps NOT OK");
      matches = false;
    }
    if (resolutionChosen && resolutionAt == 0) {
      DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Resolution NOT OK");
      matches = false;
    }
    if (aspectChosen && aspectAt == 0) {
      DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: Aspect Ratio NOT OK");
      matches = false;
    }
    if (!matches) continue;

    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: MATCH!");
    exe = f.exe;
    cmd = f.cmd;
    ext = f.ext;
    found = true;
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: exe [%s]", exe.c_str());
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: cmd [%s]", cmd.c_str());
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: ext [%s]", ext.c_str());
    // Filled into the text, which the job keeps, yet escaped for where each
    // placeholder stands: the worker splits the text later, and a value must
    // stay inside its argument rather than add arguments of its own.
    cmd = FillTemplateValues(cmd, {{"@RESOLUTION@", resolution}, {"@ASPECT@", aspect}});
    if (traits) {
      *traits = f.traits;
      // Only what the format offers: a choice left over from another
      // device's lists means nothing here.
      if (!resolution.empty() && resolutionAt != 0) *traits += " box=" + resolution;
      if (!aspect.empty() && aspectAt != 0) *traits += " aspect=" + aspect;
    }
    DebugLog(LOG_GENERAL, "TFormMain::FindConvertCommand: cmd [%s]", cmd.c_str());
  }
  return found;
}
