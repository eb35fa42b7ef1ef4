#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

// One converter command line of a device and the option values it serves.
// Texts are kept exactly as read; the comma lists are split only where they
// are used (an entry that begins with "*" is the format's default).
struct OutputFormat {
  std::string ext;  // file format shown in the list, and the output extension
  std::string video_codec;
  std::string audio_codec;
  std::string kbps;           // one bit rate
  std::string resolutions;    // comma-separated, "*" marks the default
  std::string aspect_ratios;  // comma-separated, "*" marks the default
  std::string exe;            // converter program name, never a path
  std::string cmd;            // argument template: @RESOLUTION@ @ASPECT@ @INPUT@ @OUTPUT@ …
  // Optional eleventh field: what the device can take, for the decisions
  // about each source ("fps=60 portrait"; see DeviceTraits). Not one of the
  // texts that tell two formats apart.
  std::string traits;

  // Two formats are the same when their eight texts are.
  bool sameTexts(const OutputFormat& other) const {
    return ext == other.ext && video_codec == other.video_codec && audio_codec == other.audio_codec &&
           kbps == other.kbps && resolutions == other.resolutions && aspect_ratios == other.aspect_ratios &&
           exe == other.exe && cmd == other.cmd;
  }
  bool operator==(const OutputFormat&) const = default;
};

struct OutputDevice {
  std::string name;  // unique within its manufacturer, letter case significant
  std::vector<OutputFormat> formats;
};

struct Manufacturer {
  std::string name;  // unique, letter case significant
  std::vector<OutputDevice> devices;
};

// Adds the profile lines of a stream to the tree, in the order of first
// appearance; names already in the tree are reused. One line is
//   manufacturer|device|ext|video|audio|kbps|resolutions|aspects|exe|cmd|
// Each field ends at its "|" and is taken untrimmed. Lines shorter than two
// characters, and lines beginning with "#" or a space, are skipped. A shorter
// line still registers its manufacturer (one field) and device (two); a format
// is added only when its tenth "|" is there and the device has no equal one.
// An ended eleventh field is the format's traits; later fields are ignored.
// Lines may be of any length and end in LF or CR LF.
// The converter (exe) must be a plain program name, looked for in 3rdparty/
// beside the program and then on PATH: a format whose converter holds a "/"
// or is "." or ".." is left out, and one warning names every such line by its
// number and converter. Likewise a format whose extension (ext) is not 1 to 8
// ASCII letters and digits, with a warning of its own.
void ReadProfiles(std::istream& in, std::vector<Manufacturer>& manufacturers);

// Where profiles.txt is. The working folder's copy comes first, but only
// when nobody else can have written it (the user's own file, written by
// neither its group nor others, in a folder likewise the user's or root's;
// no link); otherwise the debug log says why and the search goes on. Then
// the user's own, $XDG_CONFIG_HOME/Norvale/profiles.txt (~/.config when
// unset), which wins over the shipped one: beside the running program, then
// in the installed data folder. nullopt when none of them holds a readable
// file.
std::optional<std::string> FindProfilesFile();
