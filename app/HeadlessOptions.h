#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line of a headless run. See HeadlessUsage() for the meaning.
struct HeadlessOptions {
  std::optional<std::string> manufacturer, device, format, videoCodec, audioCodec, kbps, resolution, aspect;
  std::optional<std::string> output;
  std::optional<int> jobs;
  std::optional<bool> overwrite;
  bool listDevices = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// Parses the arguments after the program name (with or without --headless
// among them). nullopt with a message in error on a usage error.
std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args, std::string& error);

const char* HeadlessUsage();
