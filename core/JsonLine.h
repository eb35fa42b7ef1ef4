#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// One flat JSON object on one line: the form of the files that a run leaves
// for tools such as jq and for Norvale itself to read back (the headless
// report, the output folder's record of finished files).
//
// Texts are bytes, as file names are: valid UTF-8 is written as it is, and
// a byte that is not part of valid UTF-8 (a name in Latin-1, say) as
// \u00XX, which other readers take for that Latin-1 letter and
// ParseJsonLine turns back into the very byte.
class JsonLine {
 public:
  JsonLine& text(std::string_view key, std::string_view value);
  JsonLine& integer(std::string_view key, int64_t value);
  JsonLine& real(std::string_view key, double value);
  JsonLine& null(std::string_view key);
  // The object, ended by a newline.
  std::string line() const { return body_ + "}\n"; }

 private:
  void key(std::string_view name);
  std::string body_ = "{";
};

// The fields of a flat object: texts, and numbers kept as written.
struct JsonFields {
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> numbers;
  std::optional<std::string> text(const std::string& key) const;
  std::optional<int64_t> integer(const std::string& key) const;
  std::optional<double> real(const std::string& key) const;
};

// The object on line (a final newline allowed); nullopt when line is not
// one flat object of texts, numbers, booleans and nulls (these last two are
// left out of the fields).
std::optional<JsonFields> ParseJsonLine(std::string_view line);
