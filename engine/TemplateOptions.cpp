/*
 * Reads a split command template into TemplateOptions: options after the last input's file are
 * scanned in pairs, each match filling one field, and the first option that reshapes picture or
 * sound is recorded. BitRate and the strict number parsers also serve the size planning.
 */
#include "engine/TemplateOptions.h"

#include <charconv>
#include <cmath>
#include <set>

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// from_chars skips no blanks and takes no plus sign, and the end check rejects trailing text, so
// "12 " or "12x" fail.
bool ParseWholeInt(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFiniteReal(const std::string& text, double& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

namespace {

// Options that make the converter change the picture or sound on its own
// terms; a copy would skip them.
bool Reshapes(const std::string& option, const std::string& value) {
  static const std::set<std::string> options = {"-af", "-filter:a",         "-filter_complex", "-lavfi",    "-r",
                                                "-s",  "-aspect",           "-target",         "-ss",       "-t",
                                                "-to", "-force_key_frames", "-vframes",        "-frames:v", "-fpsmax"};
  if (options.count(option)) return true;
  // The plan's own chain only fits, deinterlaces and caps; any other chain
  // is the format's own.
  return (option == "-vf" || option == "-filter:v") && value != "@VIDEOFILTERS@";
}

}  // namespace

std::optional<int64_t> BitRate(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double scale = 1;
  std::string number = text;
  char last = text.back();
  // Only k, K and upper-case M are units, so "2.5m" keeps its m and fails to parse.
  if (last == 'k' || last == 'K') scale = 1e3;
  if (last == 'M') scale = 1e6;
  if (scale != 1) number.pop_back();
  double value = 0;
  if (!ParseFiniteReal(number, value) || value <= 0) return std::nullopt;
  return static_cast<int64_t>(value * scale);
}

TemplateOptions ReadTemplateOptions(const std::vector<std::string>& args) {
  TemplateOptions wanted;
  size_t start = 0;
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "-i") start = i + 2;
  for (size_t i = start; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "-vn") wanted.video = false;
    if (option == "-an") wanted.audio = false;
    // -vn and -an take no value, so they are read before a value is required; a last option
    // without a value, or a word not starting with '-', is skipped.
    if (i + 1 >= args.size() || option.empty() || option[0] != '-') continue;
    const std::string& value = args[i + 1];
    if (option == "-c:v" || option == "-codec:v" || option == "-vcodec") wanted.videoEncoder = value;
    if (option == "-c:a" || option == "-codec:a" || option == "-acodec") wanted.audioEncoder = value;
    if (option == "-profile:v") wanted.profile = LowerAscii(value);
    if (option == "-level:v" || option == "-level") wanted.level = value;
    if (option == "-x265-params") {
      size_t at = value.find("level-idc=");
      if (at != std::string::npos) {
        at += 10;
        wanted.levelIdc = value.substr(at, value.find(':', at) - at);
      }
    }
    if (option == "-pix_fmt") wanted.pixelFormat = value;
    if (option == "-f") wanted.muxer = value;
    // -maxrate always wins; -b:v counts only while nothing is set, so of two -b:v the first stays.
    if (option == "-maxrate" || (option == "-b:v" && wanted.videoRate.empty())) wanted.videoRate = value;
    if (option == "-b:a") wanted.audioRate = value;
    // A -ac or -ar value that is not a whole number counts as reshaping with its value, even over
    // an earlier reshaping option.
    if (option == "-ac" && !ParseWholeInt(value, wanted.channels)) wanted.reshapes = "-ac " + value;
    if (option == "-ar" && !ParseWholeInt(value, wanted.sampleRate)) wanted.reshapes = "-ar " + value;
    if (wanted.reshapes.empty() && Reshapes(option, value)) wanted.reshapes = option;
  }
  return wanted;
}
