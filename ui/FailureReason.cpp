/*
 * Turns a converter's failure text into a short reason for the user. PlainFailureReason tests the
 * reason in a fixed order: a full disk, then a missing encoder (named by its format through the
 * kEncoders table), then a denied permission (naming the path from the output lines), then input
 * that is not media. Any other reason is returned unchanged.
 */
#include "ui/FailureReason.h"

#include "engine/SourceCheck.h"

#include <array>
#include <string_view>

namespace {

// Encoder names as ffmpeg spells them, and the format the user chose.
struct EncoderName {
  std::string_view encoder;
  std::string_view format;
};
// Matched exactly against the whole encoder name; an encoder not listed is shown under its own
// name.
constexpr EncoderName kEncoders[] = {
    {"libx264", "H.264"}, {"h264", "H.264"},     {"libx265", "H.265"}, {"hevc", "H.265"},       {"libvpx-vp9", "VP9"},
    {"vp9", "VP9"},       {"libvpx", "VP8"},     {"vp8", "VP8"},       {"libaom-av1", "AV1"},   {"libsvtav1", "AV1"},
    {"librav1e", "AV1"},  {"av1", "AV1"},        {"aac", "AAC"},       {"libfdk_aac", "AAC"},   {"libmp3lame", "MP3"},
    {"mp3", "MP3"},       {"libopus", "Opus"},   {"opus", "Opus"},     {"libvorbis", "Vorbis"}, {"vorbis", "Vorbis"},
    {"ac3", "AC-3"},      {"libxvid", "MPEG-4"}, {"mpeg4", "MPEG-4"},  {"libtheora", "Theora"},
};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The encoder a message says is missing: "Unknown encoder 'libx265'" (ffmpeg
// 5) or "Encoder (codec hevc) not found" (later versions); empty otherwise.
std::string MissingEncoder(std::string_view text) {
  // Each pair is the text before the name and the character that ends it. The first form found
  // with a non-empty name wins: "Encoder (codec hevc) not found" gives "hevc", which
  // FormatOfEncoder turns into "H.265".
  for (auto [open, close] : {std::pair<std::string_view, char>{"Unknown encoder '", '\''},
                             std::pair<std::string_view, char>{"Encoder (codec ", ')'}}) {
    size_t start = text.find(open);
    if (start == std::string_view::npos) continue;
    start += open.size();
    size_t end = text.find(close, start);
    if (end != std::string_view::npos && end > start) return std::string(text.substr(start, end - start));
  }
  return {};
}

std::string FormatOfEncoder(const std::string& encoder) {
  for (const EncoderName& e : kEncoders)
    if (e.encoder == encoder) return std::string(e.format);
  return encoder;
}

// The path a "<path>: Permission denied" line names. Norvale's temporary
// output (".<name>.part-h<host>-<pid>-<n><ext>") stands for its folder, which is
// what the user has to put right.
std::string DeniedPath(std::string_view line) {
  constexpr std::string_view kDenied = ": Permission denied";
  size_t at = line.rfind(kDenied);
  // Zero means the line is only the suffix, with no path before it to name.
  if (at == std::string_view::npos || at == 0) return {};
  std::string path(line.substr(0, at));
  // A "file:" prefix is dropped so the plain path is shown.
  if (path.rfind("file:", 0) == 0) path.erase(0, 5);
  size_t slash = path.rfind('/');
  std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  // "/out/.clip.part-h1-2-3.mp4" becomes "/out/"; a bare temporary name with no slash becomes ".".
  if (!name.empty() && name.front() == '.' && Contains(name, ".part-"))
    path = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  return path;
}

}  // namespace

std::string PlainFailureReason(const std::string& reason, const std::vector<std::string>& lines) {
  // The order matters: a message that says several things gets the first reason that matches.
  if (Contains(reason, "No space left")) return "No space left on device";
  std::string encoder = MissingEncoder(reason);
  if (!encoder.empty()) return "This ffmpeg has no encoder for " + FormatOfEncoder(encoder);
  if (Contains(reason, "Permission denied")) {
    // Lines are searched from the last, so the latest denied path is reported; if no line names
    // one, the reason stays general.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      std::string path = DeniedPath(*line);
      if (!path.empty()) return "Permission denied: " + path;
    }
    return "Permission denied";
  }
  if (SaysInputIsNotMedia(reason)) return "Not a video file, or the file is damaged";
  return reason;
}
