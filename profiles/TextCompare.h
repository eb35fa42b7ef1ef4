#pragma once

#include <string>
#include <string_view>
#include <vector>

// Option texts compared the way the user reads them: letter case ignored as
// the user's locale folds it, ordered by the locale's collation. Texts are
// UTF-8; a byte that is not valid UTF-8 still compares, as a character of its
// own, so no text is ever rejected or lost.

bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Negative, zero or positive; zero exactly when SameTextIgnoringCase holds,
// so texts the locale merely collates alike still keep a fixed order.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

// Texts kept in ascending CompareTextIgnoringCase order. A text equal,
// ignoring letter case, to one already held is dropped: the first spelling
// stays. The order is textual, so "128" comes before "64".
class SortedTextSet {
 public:
  void add(const std::string& text);
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};
