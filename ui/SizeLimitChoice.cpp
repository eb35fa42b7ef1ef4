/*
 * Keeps the size-limit list and the last good pick in step. choose() parses a text, writes the
 * size back through ByteSizeText and selects that text, adding it if it is not offered. bytes()
 * and remembered() parse the selection again. Only a successful choose() sets previous_, which
 * restore() selects.
 */
#include "ui/SizeLimitChoice.h"

#include "core/CommandLine.h"
#include "engine/ConversionPlan.h"
#include "engine/SizeLimit.h"
#include "engine/TemplateOptions.h"
#include "profiles/ProfileDatabase.h"

SizeLimitChoice::SizeLimitChoice() {
  list.setItems({kNoLimit, "8 MB", "10 MB", "25 MB", "50 MB", "100 MB", kCustom});
  list.select(0);
  previous_ = kNoLimit;
}

int64_t SizeLimitChoice::bytes() const {
  if (!list.enabled()) return 0;
  // value_or(0): a selected text that names no size counts as no limit.
  return ParseByteSize(list.currentText()).value_or(0);
}

std::string SizeLimitChoice::remembered() const {
  return ParseByteSize(list.currentText()) ? list.currentText() : std::string();
}

bool SizeLimitChoice::choose(const std::string& text) {
  int64_t limit = 0;
  if (!text.empty() && text != kNoLimit) {
    std::optional<int64_t> parsed = ParseByteSize(text);
    if (!parsed) return false;
    limit = *parsed;
  }
  // Searches ByteSizeText's spelling, not the user's, so different spellings of one size meet at
  // one entry.
  std::string shown = limit > 0 ? ByteSizeText(limit) : std::string(kNoLimit);
  int at = list.findExact(shown);
  if (at < 0) {
    // The user's own limit, kept among the offers until the program ends.
    std::vector<std::string> texts;
    for (const ChoiceList::Item& item : list.items()) texts.push_back(item.text);
    // end() - 1 places the new entry just before the last item, which the constructor made kCustom
    // and each insertion here keeps last.
    texts.insert(texts.end() - 1, shown);
    list.setItems(texts);
    at = list.findExact(shown);
  }
  list.select(at);
  previous_ = shown;
  return true;
}

void SizeLimitChoice::restore() { list.select(list.findExact(previous_)); }

void SizeLimitChoice::formatChanged(const OutputFormat* format) {
  std::string why;
  if (format) {
    std::string error;
    DeviceTraits traits = ParseDeviceTraits(format->traits, &error).value_or(DeviceTraits{});
    why = SizeLimitNotApplicable(ReadTemplateOptions(SplitArguments(format->cmd).value_or(std::vector<std::string>{})),
                                 traits);
  }
  list.setEnabled(format && why.empty(), why);
}
