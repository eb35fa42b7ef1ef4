#pragma once

#include <cstdint>
#include <string>

// One conversion job. The main window owns every record (through its queue
// list row) and never frees one while a worker may still point at it; the
// queue and the workers only hold plain pointers. Copying copies every field.
struct MyVideo {
  int32_t id = -1;              // unique for the run; 0 means "no job" to readers
  std::string url;              // full path of the source file
  std::string savedAsFilename;  // full path of the converted file, once written
  std::string exe;              // converter program name (searched as the worker describes)
  std::string cmd;              // argument template with @INPUT@ and @OUTPUT@ still in it
  std::string ext;              // output extension, with or without its dot
  std::string traits;           // what the device takes (DeviceTraits words)
  double previewSeconds = 0;    // > 0: only that stretch of the middle, as "NAME (preview).EXT"
  std::string outputFolder;     // where the output goes; empty: the settings' folder
  bool done = false;            // the main window has handled the job's end
  bool queued = true;           // still waiting; cleared when a worker takes it
  bool isLocalFile = false;     // the source is a file on this machine
};
