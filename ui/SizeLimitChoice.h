#pragma once

#include "profiles/ChoiceList.h"

#include <cstdint>
#include <optional>
#include <string>

struct OutputFormat;

// The "Size limit" list of the advanced options: no limit, the limits of
// common mail and chat services, the user's own, and "Custom…" to type
// one. Greyed out, saying why, for a format whose size a limit cannot set.
// User-interface thread only.
class SizeLimitChoice {
 public:
  static constexpr char kNoLimit[] = "No limit";
  static constexpr char kCustom[] = "Custom\u2026";

  SizeLimitChoice();

  // The chosen limit in bytes; 0 for none, and while greyed out.
  int64_t bytes() const;
  // The limit's text as it is remembered ("25 MB"), empty for none.
  std::string remembered() const;
  // Selects the limit a text names ("25 MB", "25M", "1.5 GB"; empty or "No
  // limit" for none), adding it before "Custom…" when it is not offered.
  // False, with nothing changed, for a text that names no size.
  bool choose(const std::string& text);
  // After a pick of "Custom…" that gave no size: the limit before it again.
  void restore();
  // The format now chosen, or nullptr.
  void formatChanged(const OutputFormat* format);

  ChoiceList list;

 private:
  std::string previous_;  // the limit before the last pick, for restore()
};
