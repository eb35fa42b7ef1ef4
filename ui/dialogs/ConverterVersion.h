#pragma once

#include <string>

// What the About box says about the converter: the version the installed
// ffmpeg reports and how it was configured (which libraries it was built with).
struct ConverterInfo {
  bool found = false;
  std::string version;        // "5.1.6-0+deb12u1"; empty when not found
  std::string configuration;  // the "configuration:" line's options
};

// Reads the output of "ffmpeg -version": the first line "ffmpeg version X …"
// gives X, the "configuration:" line the build options. Anything else (no
// such first line) counts as not found.
ConverterInfo ParseConverterVersion(const std::string& output);

// Runs "<program> -version" without a shell and parses what it prints. Waits
// at most timeoutMs, so a converter that hangs cannot freeze the window; a
// program that is missing, fails or hangs gives "not found".
ConverterInfo ProbeConverter(const std::string& program, int timeoutMs = 3000);
