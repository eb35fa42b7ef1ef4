// profiles.txt as a user may edit it. Properties: manufacturers, the devices
// of one manufacturer and the formats of one device are each unique; no field
// holds a "|" or a line end; every extension is 1 to 8 letters and digits;
// reading the same text again into the tree adds nothing (names and formats
// already there are reused).
#include "fuzz/FuzzCheck.h"
#include "profiles/ProfileDatabase.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool Clean(const std::string& field) { return field.find_first_of("|\n") == std::string::npos; }

bool PlainExtension(const std::string& ext) {
  return !ext.empty() && ext.size() <= 8 &&
         ext.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos;
}

bool SameTree(const std::vector<Manufacturer>& a, const std::vector<Manufacturer>& b) {
  if (a.size() != b.size()) return false;
  for (size_t m = 0; m < a.size(); ++m) {
    if (a[m].name != b[m].name || a[m].devices.size() != b[m].devices.size()) return false;
    for (size_t d = 0; d < a[m].devices.size(); ++d) {
      const OutputDevice& x = a[m].devices[d];
      const OutputDevice& y = b[m].devices[d];
      if (x.name != y.name || x.formats != y.formats) return false;
    }
  }
  return true;
}

void CheckTree(const std::vector<Manufacturer>& tree) {
  std::set<std::string> manufacturers;
  for (const Manufacturer& m : tree) {
    FUZZ_CHECK(manufacturers.insert(m.name).second);
    FUZZ_CHECK(Clean(m.name));
    std::set<std::string> devices;
    for (const OutputDevice& d : m.devices) {
      FUZZ_CHECK(devices.insert(d.name).second);
      FUZZ_CHECK(Clean(d.name));
      for (size_t i = 0; i < d.formats.size(); ++i) {
        const OutputFormat& f = d.formats[i];
        for (const std::string* field :
             {&f.ext, &f.video_codec, &f.audio_codec, &f.kbps, &f.resolutions, &f.aspect_ratios, &f.exe, &f.cmd})
          FUZZ_CHECK(Clean(*field));
        FUZZ_CHECK(PlainExtension(f.ext));
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(!(d.formats[j] == f));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<Manufacturer> tree;
  {
    std::istringstream in(text);
    ReadProfiles(in, tree);
  }
  CheckTree(tree);
  std::vector<Manufacturer> again = tree;
  {
    std::istringstream in(text);
    ReadProfiles(in, again);
  }
  FUZZ_CHECK(SameTree(tree, again));
  return 0;
}
