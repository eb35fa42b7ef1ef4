// The converter's console output, cut into reads of any size as a pipe may
// deliver them. Properties, besides the sanitizers' own: the line buffer never
// overflows, the remembered message is one printable line, and
// ReadableReason's cut stays within its limit.
#include "engine/ConverterOutput.h"
#include "fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool Printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  int64_t lastDuration = 0;
  ConverterOutput output(nullptr, [&](int64_t, int64_t duration) { lastDuration = duration; });
  while (provider.remaining_bytes() > 0) {
    int count = provider.ConsumeIntegralInRange<int>(1, ConverterOutput::kChunkBufferSize - 2);
    // Exactly count bytes, so reading past the read's end is caught.
    std::vector<char> chunk = provider.ConsumeBytes<char>(static_cast<size_t>(count));
    if (chunk.empty()) break;
    output.addChunk(chunk.data(), static_cast<int>(chunk.size()));
    FUZZ_CHECK(output.fillCount() >= 0 && output.fillCount() < ConverterOutput::kLineBufferSize);
    FUZZ_CHECK(Printable(output.lastMessage()));
  }
  output.finish();
  FUZZ_CHECK(Printable(output.lastMessage()));
  FUZZ_CHECK(lastDuration == 0 || lastDuration == output.duration());

  const std::string& message = output.lastMessage();
  for (size_t limit : {size_t{0}, size_t{1}, size_t{7}, size_t{200}}) {
    std::string reason = ReadableReason(message, limit);
    FUZZ_CHECK(reason.size() <= limit + 3);
    FUZZ_CHECK(Printable(reason));
  }
  return 0;
}
