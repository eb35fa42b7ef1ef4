#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Follows a converter's console output (standard output and standard error
// mixed): cuts it into lines in one fixed buffer, turns the first usable
// "Duration:" into the job's length and every later " time=" into progress,
// and remembers the last line that is neither empty nor progress, which is
// what a failed converter says about why it failed.
class ConverterOutput {
 public:
  // One read from the pipe: at most kChunkBufferSize - 2 bytes plus a zero.
  static constexpr int kChunkBufferSize = 10000;
  // Text received but not yet cut into lines; always zero-terminated.
  static constexpr int kLineBufferSize = 20000;

  using ProgressHandler = std::function<void(int64_t elapsedSeconds, int64_t durationSeconds)>;

  // logOwner only identifies the worker in the trace.
  ConverterOutput(const void* logOwner, ProgressHandler onProgress);

  // Appends one chunk (text up to its first zero byte, count bytes as read)
  // and handles every complete line. A chunk that does not fit into the rest
  // of the line buffer, terminator included, discards the unsplit text first.
  void addChunk(const char* chunk, int count);
  // The converter has ended: unsplit text left over (a last line without a
  // line end) still counts for lastMessage(), never for progress.
  void finish();

  int64_t duration() const { return duration_; }
  // Grows while the converter makes headway: with every line until its
  // first progress line, then only with a progress line that differs from
  // the one before. A converter that repeats one frozen progress line (stuck
  // on a sparse or endless input) keeps printing but stops this count.
  uint64_t headway() const { return headway_; }
  int fillCount() const { return fill_; }
  // The last non-empty line that is not a progress line, as received.
  const std::string& lastMessage() const { return lastMessage_; }
  // The first message line that reads as an error ("Invalid data found…",
  // "Could not find tag for codec…"): what went wrong first is the cause;
  // what ffmpeg says last is often only a consequence ("[aac] Qavg: nan").
  // Empty when no line read as one.
  const std::string& firstError() const { return firstError_; }
  // Why the output file cannot be trusted although the converter may exit
  // with 0 (ffmpeg does after a failed trailer on a full disk): "No space left
  // on device", "Disk quota exceeded" or "The converter could not finish
  // writing the file"; empty when the output never mentioned such a failure.
  // A full disk wins over the other forms, whichever came first.
  const std::string& writeFailure() const { return writeFailure_; }
  // The last kRecentLines lines of the output, oldest first, for a person to
  // read why a job failed. Each run of progress lines counts as its latest
  // line, so the statistics do not push the messages out.
  std::vector<std::string> recentLines() const { return {recent_.begin(), recent_.end()}; }
  static constexpr size_t kRecentLines = 50;

 private:
  void splitLines();
  void handleLine(const char* line);
  void rememberMessage(const char* line);
  void noteWriteFailure(const char* line);
  void keepRecent(const char* line, bool progress);

  const void* logOwner_;
  ProgressHandler onProgress_;
  std::vector<char> lineBuffer_;
  int fill_ = 0;
  int64_t duration_ = 0;
  uint64_t headway_ = 0;
  bool progressSeen_ = false;
  std::string lastProgress_;
  std::string lastMessage_;
  std::string firstError_;
  std::string writeFailure_;
  std::deque<std::string> recent_;
  bool recentEndsInProgress_ = false;
};

// Reads "hours:minutes:seconds" (seconds with a fraction) the way the
// converter prints times, rounding the seconds to the nearest whole one.
// False when the text does not start with three such numbers (e.g. "N/A").
bool ParseClockTime(const char* text, int64_t& seconds);

// A converter's message made fit for a one-line status: control characters
// become spaces, blanks at both ends go, and a long text is cut (never inside
// a UTF-8 sequence) to at most maxBytes followed by "...".
std::string ReadableReason(const std::string& text, size_t maxBytes = 200);
