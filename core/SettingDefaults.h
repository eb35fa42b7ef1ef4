#pragma once

// Defaults that the stored preferences and the engine's settings both start
// from, so a queue given settings of its own (a test, the headless mode
// before its options) behaves as a fresh install does.

// An output already there is replaced: converting a file again gives the
// user the file under the name they expect, not name_1, name_2 … beside a
// stale one. Only a file from before the run is ever replaced, never the
// source and never another run's output (engine/DestinationName.cpp). The
// settings dialog and --no-overwrite turn it off.
inline constexpr bool kOverwriteOutputFileByDefault = true;
