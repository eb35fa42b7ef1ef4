#pragma once

#include "core/SettingDefaults.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MediaProbe.h"
#include "platform/Process.h"

#include <functional>
#include <memory>
#include <string>

// The settings a job reads when it starts and the queue reads when it adds
// workers. A running job keeps its copy: a change in the settings dialog
// reaches the next job, never one half done.
struct EngineSettings {
  int maxThreads = 2;                              // workers wanted; the queue clamps it to 1..10
  std::string saveTo;                              // as stored; the worker makes it a usable folder
  bool overwrite = kOverwriteOutputFileByDefault;  // may an output replace a file that was there before
  int stallSeconds = 300;                          // time without headway after which a converter counts as hung
  // A source whose output from the same choices is already in the folder is
  // not converted again, and each output put in place is recorded there
  // (engine/Manifest.h). Only the headless --resume sets it.
  bool resume = false;
};

class OutputManifests;

// Everything the engine takes from the world, handed to the queue and by it
// to each worker, so a test gives one queue its own fakes and nothing it
// installs reaches another object. Members left empty get the real thing.
struct EngineEnv {
  platform::ProcessFactory* processes = nullptr;  // null: real child processes
  platform::Clock* clock = nullptr;               // null: the clock in use when the queue is made
  std::function<EngineSettings()> settings;       // empty: the preferences, read under their lock
  // Checks sources and finished outputs; null: an output is only checked for
  // being a non-empty file.
  std::shared_ptr<platform::MediaProbe> probe;
  platform::FileSystem* files = nullptr;  // null: the real file system
  // When this run began, as the file system's change times count (seconds
  // and nanoseconds since the epoch); zero: when resolved() is called. With
  // overwrite on, only a file changed before then is replaced: a newer one is
  // another run's output, or this run's own.
  int64_t runStartSeconds = 0;
  int64_t runStartNanoseconds = 0;
  // The records of finished outputs that --resume reads and writes, one for
  // all the workers of a queue; null: a new one.
  std::shared_ptr<OutputManifests> manifests;

  // This environment with every empty member filled in (the probe stays as
  // it is).
  EngineEnv resolved() const;
};

// The real world: child processes, the system clock, the preferences and the
// media probe: norvale-probe when it is beside the program or in
// ../libexec/norvale, else the system's ffprobe (found where the converter
// is), else none.
EngineEnv SystemEngineEnv();

// The preferences the engine uses, read under the preferences lock.
EngineSettings ReadEngineSettings();
