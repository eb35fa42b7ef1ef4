#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a format's command template asks of the converter, read from its own
// options (the template split into arguments, placeholders still in). The
// copy decision, the output check and the size plan all judge a format by
// these, so the device data stays in profiles.txt.
struct TemplateOptions {
  bool video = true;  // no -vn
  bool audio = true;  // no -an
  std::string videoEncoder;
  std::string audioEncoder;
  std::string profile;   // -profile:v, lower case
  std::string level;     // -level:v, as written ("4.2", "42")
  std::string levelIdc;  // x265's level-idc, as written ("5.1")
  std::string pixelFormat = "yuv420p";
  std::string muxer;
  std::string videoRate;  // -maxrate, else -b:v: the ceiling
  std::string audioRate;  // -b:a
  int channels = 0;       // -ac; 0: any
  int sampleRate = 0;     // -ar; 0: the traits' rates
  std::string reshapes;   // the first option that changes the picture or sound itself
};

// Options before the last input belong to the input and are not read.
TemplateOptions ReadTemplateOptions(const std::vector<std::string>& args);

// ffmpeg's bit rates in bit/s: "10000k", "2.5M", "800000". nullopt for
// anything else, zero or negative.
std::optional<int64_t> BitRate(const std::string& text);

// The readings of one option value that the template's readers share: ASCII
// letters in lower case (option values are ASCII; the user's locale must not
// fold them), and a whole text as a number, nothing before or after it and
// never the locale's decimal comma.
std::string LowerAscii(std::string text);
bool ParseWholeInt(const std::string& text, int& out);
bool ParseFiniteReal(const std::string& text, double& out);  // false for inf and nan
