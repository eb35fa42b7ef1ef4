// Prints the converter command a worker would run for one file and one device
// choice, so headless_overhead.sh can run plain ffmpeg with exactly the same
// arguments as Norvale. The arguments are written separated by zero bytes
// (a path may hold any other character), the program first.
//
//   bench_profile_args PROFILES MANUFACTURER DEVICE KBPS RESOLUTION INPUT OUTPUT
//
// An empty KBPS or RESOLUTION keeps the cascade's own choice. The source is
// probed and the device's decisions made as a worker makes them, so the
// filters, maps and a copy instead of an encode come out the same.
#include "engine/ConversionPlan.h"
#include "engine/ConverterCommand.h"
#include "engine/CopyDecision.h"
#include "engine/EngineEnv.h"
#include "profiles/ProfileChoices.h"

#include <cstdio>
#include <string>

namespace {

// The same lookup the headless mode makes for its options.
bool Pick(ChoiceList& list, const std::string& value, const char* what) {
  if (value.empty()) return true;
  int index = list.find(value);
  if (index < 0) {
    std::fprintf(stderr, "bench_profile_args: unknown %s \"%s\"\n", what, value.c_str());
    return false;
  }
  list.userSelect(index);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s PROFILES MANUFACTURER DEVICE KBPS RESOLUTION INPUT OUTPUT\n", argv[0]);
    return 2;
  }
  ProfileChoices choices;
  choices.LoadProfiles(argv[1]);
  if (!Pick(choices.ComboManufacturer, argv[2], "manufacturer") || !Pick(choices.ComboDevices, argv[3], "device") ||
      !Pick(choices.ComboKbps, argv[4], "kbps") || !Pick(choices.ComboResolution, argv[5], "resolution")) {
    return 2;
  }
  std::string exe, cmd, ext, traitsText;
  if (!choices.FindConvertCommand(exe, cmd, ext, &traitsText)) return 1;
  std::string converter = FindConverter(exe, ProgramFolder());
  if (converter.empty()) {
    std::fprintf(stderr, "bench_profile_args: %s not found\n", exe.c_str());
    return 1;
  }
  std::shared_ptr<platform::MediaProbe> probe = SystemEngineEnv().probe;
  std::optional<platform::MediaInfo> source;
  if (probe) source = probe->probe(argv[6], nullptr);
  DeviceTraits traits = ParseDeviceTraits(traitsText, nullptr).value_or(DeviceTraits{});
  ConversionPlan plan = MakeConversionPlan(source ? &*source : nullptr, traits);
  bool copied = false;
  auto arguments =
      ConverterArguments(converter, cmd, source ? &*source : nullptr, traits, plan, argv[6], argv[7], &copied);
  if (!arguments) {
    std::fprintf(stderr, "bench_profile_args: the command leaves a quote open\n");
    return 1;
  }
  for (const std::string& argument : *arguments) std::fwrite(argument.c_str(), 1, argument.size() + 1, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
