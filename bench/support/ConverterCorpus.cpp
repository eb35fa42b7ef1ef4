#include "bench/support/ConverterCorpus.h"

#include "platform/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace bench {
namespace {

namespace fs = std::filesystem;

// Runs a program without a shell; its standard output and error together.
bool Run(const std::vector<std::string>& argv, std::string& output, std::string& error) {
  std::unique_ptr<platform::Process> process = platform::GetProcessFactory().create();
  if (!process->start(argv, &error)) return false;
  std::vector<char> chunk(10000);
  for (;;) {
    platform::Process::WaitResult wait = process->waitForExit(100);
    int n;
    while ((n = process->readOutput(chunk.data(), static_cast<int>(chunk.size()))) > 0) output.append(chunk.data(), n);
    if (wait == platform::Process::WaitResult::Failed) {
      error = argv[0] + " could not be waited for";
      return false;
    }
    if (wait == platform::Process::WaitResult::Exited) break;
  }
  platform::ExitStatus status = process->exitStatus();
  if (!status.exited || status.code != 0) {
    error = argv[0] + " failed: " + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    return false;
  }
  return true;
}

std::string Generate(const fs::path& work, std::string& error) {
  const std::string source = (work / "source.mkv").string();
  const std::string converted = (work / "converted.mkv").string();
  std::string ignored;
  // Tiny frames keep both runs short; the length is what gives many lines.
  if (!Run({"ffmpeg",    "-hide_banner",
            "-nostdin",  "-y",
            "-v",        "error",
            "-f",        "lavfi",
            "-i",        "testsrc2=size=64x48:rate=25:duration=600",
            "-f",        "lavfi",
            "-i",        "sine=frequency=440:sample_rate=8000:duration=600",
            "-shortest", "-c:v",
            "mpeg4",     "-q:v",
            "10",        "-c:a",
            "pcm_s16le", "file:" + source},
           ignored, error)) {
    return {};
  }
  // A real encode, so the progress lines carry size and bit rate as they do
  // in a conversion, and the same leading arguments the shipped profiles use.
  std::string output;
  if (!Run({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-stats_period", "0.002", "-i", "file:" + source, "-c:v",
            "mpeg4", "-q:v", "10", "-c:a", "aac", "-f", "matroska", "file:" + converted},
           output, error)) {
    return {};
  }
  return output;
}

}  // namespace

std::string LoadConverterCorpus(const std::string& cacheFile, std::string& error) {
  {
    std::ifstream in(cacheFile, std::ios::binary);
    if (in) {
      std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!text.empty()) return text;
    }
  }
  std::string base = fs::temp_directory_path().string() + "/norvale-corpus-XXXXXX";
  if (!mkdtemp(base.data())) {
    error = "no temporary folder";
    return {};
  }
  std::string text = Generate(base, error);
  if (!text.empty()) {
    // Written beside and renamed, so a run cut short never leaves a partial
    // corpus that later runs would take for the real one.
    std::string partial = cacheFile + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::error_code ec;
    if (out) fs::rename(partial, cacheFile, ec);
    if (!out || ec) fs::remove(partial, ec);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return text;
}

}  // namespace bench
