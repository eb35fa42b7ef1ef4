// Command templates (a profile's cmd) and the quoting that shows commands in
// logs and the .sh file. Properties: what SplitArguments makes of a template,
// joined with ShellJoin and split again, is the same argument vector; so is
// any vector of arbitrary arguments (blanks, quotes, backslashes, zero bytes,
// empty ones).
#include "core/CommandLine.h"
#include "fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckRoundTrip(const std::vector<std::string>& arguments) {
  std::optional<std::vector<std::string>> again = SplitArguments(ShellJoin(arguments));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == arguments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::vector<std::string>> arguments = SplitArguments(text)) CheckRoundTrip(*arguments);

  FuzzedDataProvider provider(data, size);
  std::vector<std::string> built;
  while (provider.remaining_bytes() > 0 && built.size() < 64)
    built.push_back(provider.ConsumeRandomLengthString(provider.remaining_bytes()));
  CheckRoundTrip(built);
  return 0;
}
