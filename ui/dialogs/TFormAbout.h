#pragma once

#include "ui/dialogs/ConverterVersion.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the About box's logic needs of its widgets.
class AboutView {
 public:
  virtual ~AboutView() = default;
  virtual void setTitle(const std::string& text) = 0;        // sLabelFX1
  virtual void setVersionLine(const std::string& text) = 0;  // sLabelFX2
  // HTMListBox1: one line of simple rich text (links, bold) per entry.
  virtual void setListLines(const std::vector<std::string>& lines) = 0;
  virtual void closeDialog() = 0;
};

// The About box: name, version and acknowledgements, and the hidden key
// sequence that switches the debug log on and off (see docs/support.md).
class TFormAbout {
 public:
  // Five distinct letters, typed in order while the box has the focus.
  static constexpr std::array<int, 5> kKeySequence = {'N', 'V', 'L', 'O', 'G'};

  // converterProgram is the ffmpeg the conversions run, asked for its version
  // when the box is first shown (not at start-up, which need not wait for it).
  explicit TFormAbout(AboutView& view, std::string converterProgram = "ffmpeg");

  void FormShow();
  void ButtonOKClick();
  // key: a code of ui/dialogs/Keys.h. The form, its OK button and its list
  // all send their key presses here.
  void FormKeyDown(int key);

  // The list as shown (empty before the first showing).
  const std::vector<std::string>& listLines() const { return lines_; }

  // How many keys of the sequence have been typed in order, 0 to 4.
  int keySequenceStep = 0;

  // The list's lines for a given converter, placeholders filled in.
  static std::vector<std::string> BuildListLines(const ConverterInfo& converter);
  static std::string VersionLine();

 private:
  void ToggleDebugLog();

  AboutView& view_;
  std::string converterProgram_;
  std::vector<std::string> lines_;
};
