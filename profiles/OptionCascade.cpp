/*
 * Rebuilds the selected device's option lists as a cascade, format, video codec, audio codec, bit
 * rate, resolution, then aspect ratio, each filtered by the choices above it.
 * DeviceOrOptionChanged clears or rebuilds the lists, greys out those with at most one entry, then
 * records every current text in the last_* fields together with the device identity.
 * rebuildOptionLists compares those recorded texts with the lists' current texts to decide which
 * lists to rebuild, and skips the list that raised the change. All selections here go through
 * select, so no rebuild raises onChange and starts another run.
 */
#include "profiles/ProfileChoices.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "profiles/TextCompare.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using FormatFilter = std::function<bool(const OutputFormat&)>;

// One entry per format that passes, from a single-valued field.
void RebuildFromField(ChoiceList& list, const OutputDevice& device, const FormatFilter& passes,
                      std::string OutputFormat::*field) {
  SortedTextSet set;
  for (const OutputFormat& format : device.formats) {
    // Empty values are skipped, so no blank entry is offered.
    if (passes(format) && !(format.*field).empty()) set.add(format.*field);
  }
  // setItems clears the selection; every caller selects afterwards.
  list.setItems(set.texts());
}

// "1280x720" as its width and height; nothing for any other text.
std::optional<std::pair<long, long>> PictureSize(const std::string& text) {
  size_t x = text.find('x');
  // Uses the first 'x': "x720", "1280x" and "720" are refused, and "1x2x3" fails because "2x3"
  // holds a non-digit; both parts are non-empty once past this test.
  if (x == 0 || x == std::string::npos || x + 1 == text.size()) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<long> {
    // A part longer than six digits is not read as a size.
    if (digits.size() > 6) return std::nullopt;
    long value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  auto width = number(std::string_view(text).substr(0, x));
  auto height = number(std::string_view(text).substr(x + 1));
  if (!width || !height) return std::nullopt;
  return std::make_pair(*width, *height);
}

// Picture sizes read as sizes, smallest first ("640x360" before "1280x720",
// which text order puts first); any other entry follows in text order.
void SortBySize(std::vector<std::string>& items) {
  // Stable, so entries that compare equal keep the incoming text order.
  std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    auto sa = PictureSize(a);
    auto sb = PictureSize(b);
    // A size sorts before a non-size; two non-sizes compare equal and keep text order.
    if (!sa || !sb) return sa.has_value() && !sb.has_value();
    long areaA = sa->first * sa->second;
    long areaB = sb->first * sb->second;
    // 640x360 (area 230400) precedes 1280x720 (921600); equal areas go by width, so 720x1280
    // precedes 1280x720.
    return areaA != areaB ? areaA < areaB : sa->first < sb->first;
  });
}

// Entries from a comma list field; returns the default, the last entry
// marked with "*" (empty when none is marked).
std::string RebuildFromCommaList(ChoiceList& list, const OutputDevice& device, const FormatFilter& passes,
                                 std::string OutputFormat::*field) {
  SortedTextSet set;
  std::string defaultEntry;
  for (const OutputFormat& format : device.formats) {
    if (!passes(format)) continue;
    const std::string& entries = format.*field;
    size_t start = 0;
    // The <= also reads the piece after the last comma; "a,*b" yields "a" then "*b", and an empty
    // field yields one empty piece, which is dropped.
    while (start <= entries.size()) {
      size_t comma = entries.find(',', start);
      if (comma == std::string::npos) comma = entries.size();
      std::string piece = entries.substr(start, comma - start);
      // Past the last piece start exceeds the size and ends the loop.
      start = comma + 1;
      // The marker is stripped before adding, so "*720x480" is listed as "720x480"; a later marked
      // entry, in any passing format, replaces an earlier default.
      if (!piece.empty() && piece.front() == '*') {
        piece.erase(0, 1);
        // A bare "*" marks nothing: an empty entry would fill an empty value
        // into the command.
        if (!piece.empty()) defaultEntry = piece;
      }
      if (!piece.empty()) set.add(piece);
    }
  }
  std::vector<std::string> items = set.texts();
  // Only resolutions are ordered by size; aspect ratios keep the set's order.
  if (field == &OutputFormat::resolutions) SortBySize(items);
  list.setItems(items);
  return defaultEntry;
}

// The remembered choice when still offered, else the first entry.
void SelectRememberedOrFirst(ChoiceList& list, const std::string& remembered) {
  // An empty list is left with no selection.
  if (list.count() == 0) return;
  // The remembered text is matched ignoring case.
  int i = list.find(remembered);
  list.select(i >= 0 ? i : 0);
}

// The first non-empty candidate that is offered, else the last entry.
void SelectFirstOfferedOrLast(ChoiceList& list, std::initializer_list<std::string> candidates) {
  if (list.count() == 0) return;
  for (const std::string& candidate : candidates) {
    // An empty candidate stands for no remembered choice or no default.
    if (candidate.empty()) continue;
    int i = list.find(candidate);
    if (i >= 0) {
      list.select(i);
      return;
    }
  }
  // With resolutions sorted by size, this falls back to the largest.
  list.select(list.count() - 1);
}

}  // namespace

std::vector<ChoiceList*> ProfileChoices::optionLists() {
  // Listed in cascade order; used to clear, disable and enable them together.
  return {&ComboFormat, &ComboVideoCodec, &ComboAudioCodec, &ComboKbps, &ComboResolution, &ComboAspectRatio};
}

void ProfileChoices::DeviceOrOptionChanged(ChoiceList* sender) {
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged: BEGIN");
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_device...... [%s]", last_device.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_format...... [%s]", last_format.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_video_codec. [%s]", last_video_codec.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_audio_codec. [%s]", last_audio_codec.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_aspect_ratio [%s]", last_aspect_ratio.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_resolution.. [%s]", last_resolution.c_str());
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged:\tlast_kbps........ [%s]", last_kbps.c_str());

  const OutputDevice* device = selectedDevice();
  if (!device) {
    // No device: the lists are emptied, and the enabling loop below greys them out, since zero
    // entries is not more than one.
    for (ChoiceList* list : optionLists()) list->clear();
  } else if (device->formats.empty()) {
    for (ChoiceList* list : optionLists()) {
      list->clear();
      list->setEnabled(false);
    }
    // Shown on every run for such a device, not only the first.
    ShowWarning("%s", Configuration::GetText("MSG_NO_OUTPUT_FORMATS", "No output formats found for device").c_str());
  } else {
    rebuildOptionLists(*device, sender);
  }

  // A list with a single entry offers no choice: shown, but greyed out.
  for (ChoiceList* list : optionLists()) list->setEnabled(list->count() > 1);
  // Recorded after the rebuild, so the next run compares against what the lists show now; the
  // resolution and aspect texts cleared on a device change are refilled here.
  last_device = ComboDevices.currentText();
  last_format = ComboFormat.currentText();
  last_video_codec = ComboVideoCodec.currentText();
  last_audio_codec = ComboAudioCodec.currentText();
  last_aspect_ratio = ComboAspectRatio.currentText();
  last_resolution = ComboResolution.currentText();
  last_kbps = ComboKbps.currentText();
  // The identity is kept besides the text because two manufacturers can have devices of the same
  // name.
  lastIdentity_ = selectedIdentity();
  // Raised after every run, including runs started by code.
  if (onOptionsChanged) onOptionsChanged();
  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged: END");
}

void ProfileChoices::rebuildOptionLists(const OutputDevice& device, ChoiceList* sender) {
  // Each test reads the list's text at that moment, so a list rebuilt earlier
  // in this run counts as changed when its selection moved.
  auto changed = [](const ChoiceList& list, const std::string& last) { return list.currentText() != last; };
  // The device counts as changed when either its text or its manufacturer and device indexes
  // differ from the last run.
  const bool deviceChanged = changed(ComboDevices, last_device) || selectedIdentity() != lastIdentity_;

  if (deviceChanged) {
    // A new device starts from its own default resolution and aspect ratio;
    // the format, codecs and bit rate keep the earlier choice where offered.
    last_resolution.clear();
    last_aspect_ratio.clear();
    // The format list takes every format of the device, without a filter.
    RebuildFromField(
        ComboFormat, device, [](const OutputFormat&) { return true; }, &OutputFormat::ext);
    SelectRememberedOrFirst(ComboFormat, last_format);
  }

  // Read after a possible rebuild, so the filters below see the format now selected.
  const std::string ext = ComboFormat.currentText();
  // The sender is never rebuilt: its last_* text still holds the previous choice, so a rebuild
  // would reselect that and undo the user's pick.
  if ((deviceChanged || changed(ComboFormat, last_format)) && sender != &ComboVideoCodec) {
    RebuildFromField(
        ComboVideoCodec, device, [&](const OutputFormat& f) { return f.ext == ext; }, &OutputFormat::video_codec);
    SelectRememberedOrFirst(ComboVideoCodec, last_video_codec);
  }

  const std::string video = ComboVideoCodec.currentText();
  // Each filter builds on the one above it, so a lower list only offers values of formats that
  // agree with every choice above.
  auto codecsMatch = [&](const OutputFormat& f) { return f.ext == ext && f.video_codec == video; };
  if ((deviceChanged || changed(ComboFormat, last_format) || changed(ComboVideoCodec, last_video_codec) ||
       changed(ComboAudioCodec, last_audio_codec)) &&
      sender != &ComboAudioCodec) {
    RebuildFromField(ComboAudioCodec, device, codecsMatch, &OutputFormat::audio_codec);
    SelectRememberedOrFirst(ComboAudioCodec, last_audio_codec);
  }

  const std::string audio = ComboAudioCodec.currentText();
  auto allCodecsMatch = [&](const OutputFormat& f) { return codecsMatch(f) && f.audio_codec == audio; };
  // An audio codec change also rebuilds the bit rates, which depend on it.
  if ((deviceChanged || changed(ComboFormat, last_format) || changed(ComboVideoCodec, last_video_codec) ||
       changed(ComboAudioCodec, last_audio_codec)) &&
      sender != &ComboKbps) {
    RebuildFromField(ComboKbps, device, allCodecsMatch, &OutputFormat::kbps);
    SelectRememberedOrFirst(ComboKbps, last_kbps);
  }

  // With no bit rate selected, as when no format gives one, the filter ignores bit rate.
  const bool kbpsChosen = ComboKbps.itemIndex() >= 0;
  const std::string kbps = ComboKbps.currentText();
  auto bitRateMatches = [&](const OutputFormat& f) { return allCodecsMatch(f) && (!kbpsChosen || f.kbps == kbps); };
  // An audio codec change reaches the resolutions only when it moves the bit rate text.
  if ((deviceChanged || changed(ComboFormat, last_format) || changed(ComboVideoCodec, last_video_codec) ||
       changed(ComboKbps, last_kbps)) &&
      sender != &ComboResolution) {
    std::string defaultEntry =
        RebuildFromCommaList(ComboResolution, device, bitRateMatches, &OutputFormat::resolutions);
    // The remembered resolution leads, but a device change has cleared it, so the device's "*"
    // default leads then; without either, the largest is chosen.
    SelectFirstOfferedOrLast(ComboResolution, {last_resolution, defaultEntry});
  }

  DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged: See if we should check aspect ratios");
  const bool resolutionChosen = ComboResolution.itemIndex() >= 0;
  const std::string resolution = ComboResolution.currentText();
  auto resolutionMatches = [&](const OutputFormat& f) {
    // A substring test on the raw list, so "1280x720" matches "640x360,*1280x720" despite the
    // marker.
    return bitRateMatches(f) && (!resolutionChosen || f.resolutions.find(resolution) != std::string::npos);
  };
  if ((deviceChanged || changed(ComboFormat, last_format) || changed(ComboVideoCodec, last_video_codec) ||
       changed(ComboResolution, last_resolution) || changed(ComboKbps, last_kbps)) &&
      sender != &ComboAspectRatio) {
    DebugLog(LOG_GENERAL, "TFormMain::DeviceOrOptionChanged: Yep, generate new list of aspect ratios");
    std::string defaultEntry =
        RebuildFromCommaList(ComboAspectRatio, device, resolutionMatches, &OutputFormat::aspect_ratios);
    // "16:9" and then "4:3" are tried before the fallback to the last entry.
    SelectFirstOfferedOrLast(ComboAspectRatio, {last_aspect_ratio, defaultEntry, "16:9", "4:3"});
  }
}
