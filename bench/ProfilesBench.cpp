// The shipped device data: read once at start-up (the window waits for it),
// then the option cascade runs on every pick the user makes and the command
// is chosen for every file added.
#include "bench/support/HeapCounter.h"
#include "profiles/ProfileChoices.h"
#include "profiles/ProfileDatabase.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const char kShippedProfiles[] = NORVALE_SHIPPED_PROFILES;

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t CountFormats(const std::vector<Manufacturer>& manufacturers) {
  size_t formats = 0;
  for (const Manufacturer& m : manufacturers)
    for (const OutputDevice& d : m.devices) formats += d.formats.size();
  return formats;
}

// Parsing alone, from memory.
void BM_ReadProfiles(benchmark::State& state) {
  const std::string text = ReadWholeFile(kShippedProfiles);
  size_t formats = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    std::vector<Manufacturer> manufacturers;
    ReadProfiles(in, manufacturers);
    formats = CountFormats(manufacturers);
    benchmark::DoNotOptimize(manufacturers.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
  state.counters["formats"] = static_cast<double>(formats);
  if (formats == 0) state.SkipWithError("no formats read from " NORVALE_SHIPPED_PROFILES);
}
BENCHMARK(BM_ReadProfiles)->Unit(benchmark::kMicrosecond);

// What start-up does: open and read the file, fill the manufacturer list and
// restore the saved choice (the cascade for the default device included).
void BM_LoadProfiles(benchmark::State& state) {
  for (auto _ : state) {
    ProfileChoices choices;
    choices.LoadProfiles(kShippedProfiles);
    benchmark::DoNotOptimize(choices.ComboDevices.itemIndex());
  }
}
BENCHMARK(BM_LoadProfiles)->Unit(benchmark::kMicrosecond);

// The user picks another device of the same maker (the one with the most
// devices): one cascade run that rebuilds all six option lists.
void BM_CascadeDeviceChange(benchmark::State& state) {
  ProfileChoices choices;
  choices.LoadProfiles(kShippedProfiles);
  int busiest = 0;
  for (size_t i = 0; i < choices.manufacturers.size(); ++i) {
    if (choices.manufacturers[i].devices.size() > choices.manufacturers[static_cast<size_t>(busiest)].devices.size())
      busiest = static_cast<int>(i);
  }
  choices.ComboManufacturer.userSelect(busiest);
  const int devices = choices.ComboDevices.count();
  int next = 0;
  for (auto _ : state) {
    next = (next + 1) % devices;
    choices.ComboDevices.userSelect(next);
  }
  state.counters["devices"] = devices;
}
BENCHMARK(BM_CascadeDeviceChange)->Unit(benchmark::kMicrosecond);

// The user picks another manufacturer: the device list is refilled and the
// cascade runs for its first device.
void BM_CascadeManufacturerChange(benchmark::State& state) {
  ProfileChoices choices;
  choices.LoadProfiles(kShippedProfiles);
  const int makers = choices.ComboManufacturer.count();
  int next = 0;
  for (auto _ : state) {
    next = (next + 1) % makers;
    choices.ComboManufacturer.userSelect(next);
  }
}
BENCHMARK(BM_CascadeManufacturerChange)->Unit(benchmark::kMicrosecond);

// Once per file added: the device with the most formats, so every format is
// compared.
void BM_FindConvertCommand(benchmark::State& state) {
  ProfileChoices choices;
  choices.LoadProfiles(kShippedProfiles);
  size_t most = 0;
  for (size_t m = 0; m < choices.manufacturers.size(); ++m) {
    for (size_t d = 0; d < choices.manufacturers[m].devices.size(); ++d) {
      size_t formats = choices.manufacturers[m].devices[d].formats.size();
      if (formats <= most) continue;
      most = formats;
      choices.ComboManufacturer.userSelect(static_cast<int>(m));
      choices.ComboDevices.userSelect(static_cast<int>(d));
    }
  }
  std::string exe, cmd, ext;
  bool found = false;
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    found = choices.FindConvertCommand(exe, cmd, ext);
  }
  bench::ReportHeap(state, bench::HeapSoFar() - before, static_cast<double>(state.iterations()), "/call");
  state.counters["formats"] = static_cast<double>(most);
  if (!found) state.SkipWithError("no command for the chosen device");
}
BENCHMARK(BM_FindConvertCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
