#pragma once

#include <cstdint>

// Level bits: every trace call passes exactly one; a line is written only when
// its bit is set in the mask (Preferences::debugMask, 0 at start).
constexpr uint32_t LOG_GENERAL = 0x1;
constexpr uint32_t LOG_WORKER = 0x20;
constexpr uint32_t LOG_PREFS_UNLOCK = 0x40;
constexpr uint32_t LOG_SUGGEST_LOCK = 0x80;
constexpr uint32_t LOG_GRID_LOCK = 0x100;
constexpr uint32_t LOG_QUEUE_LOCK = 0x400;
constexpr uint32_t LOG_PREFS_LOCK = 0x10000;

// Appends one line "HHMMSS-mmm TTTT: message" to the log file when the level
// is switched on. Callable from any thread at any time; never fails visibly.
// A masked-off call costs one test and a return.
void DebugLog(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Creates the log lock and folder and, when the log is on at start, rotates
// log.txt -> log.1.txt -> log.2.txt. A second call does nothing.
void DebugLogInit();

// The longest message a line carries; longer ones are cut.
constexpr int kDebugLogMessageMax = 8191;
