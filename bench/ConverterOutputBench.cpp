// Following the converter's console output: a worker cuts it into lines in
// one fixed buffer and parses "Duration:" and " time=". This must be far
// faster than any converter prints, and must not allocate per line.
#include "bench/support/ConverterCorpus.h"
#include "bench/support/HeapCounter.h"
#include "engine/ConverterOutput.h"
#include "engine/MyVideo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string& Corpus() {
  static const std::string text = [] {
    std::string error;
    std::string made = bench::LoadConverterCorpus(NORVALE_BENCH_CACHE_DIR "/ffmpeg_progress.txt", error);
    if (made.empty()) std::fprintf(stderr, "No converter output to parse: %s\n", error.c_str());
    return made;
  }();
  return text;
}

// Lines as the converter ends them: progress lines with a carriage return,
// everything else with a line feed.
int64_t CountLines(std::string_view text) {
  return std::count(text.begin(), text.end(), '\r') + std::count(text.begin(), text.end(), '\n');
}

enum class Reads {
  // The pipe is full at every poll: each read returns as much as the worker
  // asks for. The worst case, and the one that shows throughput.
  FullPipe,
  // One line per read: ffmpeg prints progress twice a second and the worker
  // polls ten times a second, so this is what a conversion really does.
  LinePerRead,
};

std::vector<std::string_view> Pieces(std::string_view text, Reads reads) {
  std::vector<std::string_view> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t length;
    if (reads == Reads::FullPipe) {
      length = std::min<size_t>(ConverterOutput::kChunkBufferSize - 2, text.size() - at);
    } else {
      size_t end = text.find_first_of("\r\n", at);
      length = (end == std::string_view::npos ? text.size() : end + 1) - at;
    }
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  return pieces;
}

void BM_ConverterOutput(benchmark::State& state, Reads reads) {
  const std::string& text = Corpus();
  if (text.empty()) {
    state.SkipWithError("no converter output (is ffmpeg installed?)");
    return;
  }
  const std::vector<std::string_view> pieces = Pieces(text, reads);
  int64_t progressReports = 0;
  // One object for the whole run, as a worker keeps one per conversion; each
  // pass is one more conversion's worth of output through the same buffers.
  ConverterOutput output(&state, [&progressReports](int64_t, int64_t) { ++progressReports; });
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    for (std::string_view piece : pieces) output.addChunk(piece.data(), static_cast<int>(piece.size()));
  }
  bench::HeapCount used = bench::HeapSoFar() - before;
  const int64_t lines = CountLines(text) * state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
  state.SetItemsProcessed(lines);
  state.counters["lines/pass"] = static_cast<double>(CountLines(text));
  state.counters["reports/line"] = static_cast<double>(progressReports) / static_cast<double>(lines);
  bench::ReportHeap(state, used, static_cast<double>(lines), "/line");
  if (output.duration() == 0) state.SkipWithError("the Duration line was not recognised");
}
BENCHMARK_CAPTURE(BM_ConverterOutput, full_pipe, Reads::FullPipe);
BENCHMARK_CAPTURE(BM_ConverterOutput, line_per_read, Reads::LinePerRead);

// What one running conversion holds on the heap: the read buffer and the
// line buffer of runConverter, and the worker's private copy of the job.
void BM_RunningJobHeap(benchmark::State& state) {
  MyVideo job;
  job.id = 7;
  job.url = "/home/someone/Videos/Holiday 2023/day 3 - the long walk to the lighthouse.mkv";
  job.exe = "ffmpeg";
  // The shipped iPad H.264 command (387 bytes, the median length), as
  // FindConvertCommand hands it over.
  job.cmd =
      "-hide_banner -nostdin -y -i file:@INPUT@ -sn -dn -vf "
      "\"scale=w=trunc(iw*sar/2)*2:h=ih,setsar=1,scale=s=1920x1080:force_original_aspect_ratio=decrease:"
      "force_divisible_by=2,setsar=1\" -fpsmax 60 -c:v libx264 -preset medium -crf 22 -maxrate 10000k "
      "-bufsize 20000k -profile:v high -level:v 4.2 -pix_fmt yuv420p -c:a aac -b:a 160k -ac 2 "
      "-movflags +faststart -f mp4 file:@OUTPUT@";
  job.ext = ".mp4";
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    auto copy = std::make_unique<MyVideo>(job);
    std::vector<char> chunk(ConverterOutput::kChunkBufferSize);
    ConverterOutput output(copy.get(), [](int64_t, int64_t) {});
    benchmark::DoNotOptimize(chunk.data());
    benchmark::DoNotOptimize(output.fillCount());
  }
  bench::ReportHeap(state, bench::HeapSoFar() - before, static_cast<double>(state.iterations()), "/job");
  state.counters["sizeof(MyVideo)"] = sizeof(MyVideo);
  state.counters["sizeof(ConverterOutput)"] = sizeof(ConverterOutput);
}
BENCHMARK(BM_RunningJobHeap);

}  // namespace
