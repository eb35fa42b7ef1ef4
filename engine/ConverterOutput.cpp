#include "engine/ConverterOutput.h"

#include "core/DebugLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kDurationTag[] = "Duration:";
constexpr char kTimeTag[] = " time=";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The converter's periodic status lines ("frame= ... time=...", "size= ...").
bool IsProgressLine(const char* line) {
  while (*line == ' ') ++line;
  return StartsWith(line, "frame=") || StartsWith(line, "size=") || std::strstr(line, kTimeTag) != nullptr;
}

// What ffmpeg prints when the output could not be written completely. The
// disk-full forms come first: they name the cause the user can act on.
struct WriteFailureSign {
  const char* text;    // as ffmpeg prints it
  const char* reason;  // as the job's status says it
};
constexpr WriteFailureSign kDiskFull[] = {{"No space left", "No space left on device"},
                                          {"ENOSPC", "No space left on device"},
                                          {"Disk quota exceeded", "Disk quota exceeded"}};
constexpr WriteFailureSign kWriteFailed[] = {
    {"Error writing trailer", "The converter could not finish writing the file"},
    {"Error closing file", "The converter could not finish writing the file"}};

// Words by which ffmpeg's messages tell an error from information.
constexpr const char* kErrorSigns[] = {"Error",
                                       "error",
                                       "Invalid",
                                       "invalid",
                                       "No such file",
                                       "not found",
                                       "Unknown encoder",
                                       "Unknown decoder",
                                       "Unrecognized",
                                       "failed",
                                       "Failed",
                                       "Could not",
                                       "could not",
                                       "Cannot",
                                       "cannot",
                                       "not supported",
                                       "Unsupported",
                                       "unsupported",
                                       "Permission denied",
                                       "No space left",
                                       "Too many",
                                       "not allowed"};

bool ReadsAsError(const char* line) {
  for (const char* sign : kErrorSigns)
    if (std::strstr(line, sign)) return true;
  return false;
}

// Reads a whole number the way scanf's %d does (blanks, an optional sign,
// digits) followed by ':'; null when there is none or it does not fit. The
// text can hold the user's file name, so a long run of digits must fail, not
// overflow.
const char* ReadNumberAndColon(const char* p, int& value) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  if (*p == '+' && p[1] != '-') ++p;
  auto [end, ec] = std::from_chars(p, p + std::strlen(p), value);
  if (ec != std::errc() || end == p || *end != ':') return nullptr;
  return end + 1;
}

}  // namespace

bool ParseClockTime(const char* text, int64_t& seconds) {
  int hours = 0;
  int minutes = 0;
  float secs = 0;
  const char* p = ReadNumberAndColon(text, hours);
  if (p) p = ReadNumberAndColon(p, minutes);
  if (!p) return false;
  // The seconds are read without the locale: under a comma locale scanf's
  // %f would stop at the "." and drop the fraction.
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;
  auto [end, ec] = std::from_chars(p, p + std::strlen(p), secs);
  if (ec != std::errc() || end == p) return false;
  // A converter never prints these, but a value that cannot become a whole
  // number of seconds must not reach the conversion below.
  if (!std::isfinite(secs) || std::fabs(secs) > 1e12f) return false;
  seconds = static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + static_cast<int64_t>(secs + 0.5f);
  return true;
}

std::string ReadableReason(const std::string& text, size_t maxBytes) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
  size_t begin = out.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  size_t end = out.find_last_not_of(' ');
  out = out.substr(begin, end - begin + 1);
  if (out.size() <= maxBytes) return out;
  size_t cut = maxBytes;
  // Step back over UTF-8 continuation bytes so no character is cut in half.
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  return out.substr(0, cut) + "...";
}

ConverterOutput::ConverterOutput(const void* logOwner, ProgressHandler onProgress)
    : logOwner_(logOwner), onProgress_(std::move(onProgress)), lineBuffer_(kLineBufferSize, '\0') {}

void ConverterOutput::addChunk(const char* chunk, int count) {
  if (count <= 0) return;
  // The room must include the terminating zero; the text must never be cut
  // silently at the buffer's end.
  if (count > kLineBufferSize - 1 - fill_) fill_ = 0;
  size_t length = ::strnlen(chunk, static_cast<size_t>(count));
  std::memcpy(lineBuffer_.data() + fill_, chunk, length);
  fill_ += static_cast<int>(length);
  lineBuffer_[static_cast<size_t>(fill_)] = '\0';
  splitLines();
}

void ConverterOutput::splitLines() {
  for (;;) {
    char* text = lineBuffer_.data();
    auto* separator = static_cast<char*>(std::memchr(text, '\n', static_cast<size_t>(fill_)));
    // Line feeds first: a progress line ended by a carriage return and
    // followed by more text in the same read stays with that text.
    if (!separator) separator = static_cast<char*>(std::memchr(text, '\r', static_cast<size_t>(fill_)));
    if (!separator) return;
    *separator = '\0';
    int position = static_cast<int>(separator - text);
    handleLine(text);
    DebugLog(LOG_WORKER,
             "DownloadQueue::DownloadQueueThread::ConvertVideoFile: [%p (%4d)] memmove. sep_pos=%d RECVBUFMAX=%d "
             "num_to_move=%d",
             logOwner_, __LINE__, position, kLineBufferSize, kLineBufferSize - (position + 1));
    int rest = fill_ - (position + 1);
    std::memmove(text, separator + 1, static_cast<size_t>(rest) + 1);  // with the terminating zero
    fill_ = rest;
  }
}

void ConverterOutput::handleLine(const char* line) {
  if (duration_ == 0) {
    const char* tag = std::strstr(line, kDurationTag);
    // The number starts one blank after the tag; a tag at the very end of the
    // line has nothing after it to read.
    int64_t seconds = 0;
    if (tag && std::strlen(tag) > sizeof kDurationTag - 1 && ParseClockTime(tag + sizeof kDurationTag, seconds)) {
      duration_ = seconds;
    }
  }
  const char* progress = std::strstr(line, kTimeTag);
  if (!progress) {
    if (!progressSeen_) ++headway_;
  } else {
    // Compared in place; the copy is made only when the line changed, into
    // a buffer that keeps its size.
    if (!progressSeen_ || lastProgress_ != line) {
      ++headway_;
      lastProgress_.assign(line);
    }
    progressSeen_ = true;
  }
  if (duration_ != 0) {
    const char* tag = progress;
    int64_t elapsed = 0;
    if (tag && ParseClockTime(tag + sizeof kTimeTag - 1, elapsed) && onProgress_) onProgress_(elapsed, duration_);
  }
  rememberMessage(line);
}

void ConverterOutput::rememberMessage(const char* line) {
  // Progress lines end in a carriage return; a message that follows the last
  // of them in the same line is what counts.
  const char* lastReturn = std::strrchr(line, '\r');
  if (lastReturn) line = lastReturn + 1;
  // Decided on the text in place: progress lines come several times a second
  // and must not cost an allocation each.
  const char* start = line;
  while (*start != '\0' && (static_cast<unsigned char>(*start) <= 0x20 || *start == 0x7f)) ++start;
  if (*start == '\0') return;
  if (IsProgressLine(start)) {
    keepRecent(start, true);
    return;
  }
  noteWriteFailure(start);
  std::string text = ReadableReason(start, std::string::npos);
  keepRecent(text.c_str(), false);
  // The converter's closing summary says less than the line before it.
  if (text == "Conversion failed!" && !lastMessage_.empty()) return;
  if (firstError_.empty() && text != "Conversion failed!" && ReadsAsError(start)) firstError_ = text;
  lastMessage_ = std::move(text);
}

void ConverterOutput::keepRecent(const char* line, bool progress) {
  // A progress line replaces the one before it in place, which reuses that
  // string's memory: they come several times a second.
  if (!(progress && recentEndsInProgress_ && !recent_.empty())) {
    if (recent_.size() == kRecentLines) recent_.pop_front();
    recent_.emplace_back();
  }
  std::string& kept = recent_.back();
  kept.assign(line);
  size_t end = kept.find_last_not_of(" \t");
  kept.erase(end == std::string::npos ? 0 : end + 1);
  recentEndsInProgress_ = progress;
}

void ConverterOutput::noteWriteFailure(const char* line) {
  for (const WriteFailureSign& sign : kDiskFull) {
    if (std::strstr(line, sign.text)) {
      writeFailure_ = sign.reason;
      return;
    }
  }
  if (!writeFailure_.empty()) return;
  for (const WriteFailureSign& sign : kWriteFailed) {
    if (std::strstr(line, sign.text)) {
      writeFailure_ = sign.reason;
      return;
    }
  }
}

void ConverterOutput::finish() {
  if (fill_ > 0) rememberMessage(lineBuffer_.data());
}
