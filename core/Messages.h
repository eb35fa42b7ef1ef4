#pragma once

#include <cstdint>

// The main window's private messages: workers, the queue's dispatcher and the
// single-instance hand-off post these; the window's dispatch runs the handler.
// Numbers are WM_USER (1024) + offset, kept so logs stay comparable.

constexpr uint32_t WM_USER = 1024;

constexpr uint32_t UM_INIT = WM_USER + 2001;                   // 3025
constexpr uint32_t UM_DOWNLOAD_COMPLETE = WM_USER + 2003;      // 3027, wParam: jobs ended since the last one
constexpr uint32_t UM_STOP = WM_USER + 2006;                   // 3030
constexpr uint32_t UM_UPDATE_ICON = WM_USER + 2011;            // 3035
constexpr uint32_t UM_UPDATE_STATUS = WM_USER + 2012;          // 3036, wParam: thread number
constexpr uint32_t UM_QUEUE_DONE = WM_USER + 2013;             // 3037, wParam: thread number
constexpr uint32_t UM_THREAD_POPUP = WM_USER + 2015;           // 3039
constexpr uint32_t UM_SET_STOP_STATE = WM_USER + 2024;         // 3048, wParam: waiting ids
constexpr uint32_t UM_SHOW_ACTIVE_COUNT = WM_USER + 2025;      // 3049, wParam: count, lParam: busy workers
constexpr uint32_t UM_SET_PAUSE_STATE = WM_USER + 2026;        // 3050
constexpr uint32_t UM_UPDATE_PROGRESS = WM_USER + 2027;        // 3051, wParam: thread number, lParam: percent
constexpr uint32_t UM_NEW_INSTANCE_STARTED = WM_USER + 2028;   // 3052
constexpr uint32_t UM_UPDATE_SIZE = WM_USER + 2029;            // 3053, wParam: thread number
constexpr uint32_t UM_CHECK_SUGGEST_PLAYER = WM_USER + 2030;   // 3054, wParam: extension id
constexpr uint32_t UM_NEW_VERSION_AVAILABLE = WM_USER + 2031;  // 3055

// The single-instance hand-off's own message (to the first instance's receiver).
constexpr uint32_t UM_INSTANCE_HANDOFF = WM_USER + 300;  // 1324

// The platform's hit-test message and its two answers that matter here.
constexpr uint32_t WM_NCHITTEST = 132;
constexpr int32_t HTCLIENT = 1;
constexpr int32_t HTCAPTION = 2;

// Name of a message number for logs and tests; nullptr for unknown numbers.
constexpr const char* MessageName(uint32_t msg) {
  switch (msg) {
    case UM_INIT:
      return "UM_INIT";
    case UM_DOWNLOAD_COMPLETE:
      return "UM_DOWNLOAD_COMPLETE";
    case UM_STOP:
      return "UM_STOP";
    case UM_UPDATE_ICON:
      return "UM_UPDATE_ICON";
    case UM_UPDATE_STATUS:
      return "UM_UPDATE_STATUS";
    case UM_QUEUE_DONE:
      return "UM_QUEUE_DONE";
    case UM_THREAD_POPUP:
      return "UM_THREAD_POPUP";
    case UM_SET_STOP_STATE:
      return "UM_SET_STOP_STATE";
    case UM_SHOW_ACTIVE_COUNT:
      return "UM_SHOW_ACTIVE_COUNT";
    case UM_SET_PAUSE_STATE:
      return "UM_SET_PAUSE_STATE";
    case UM_UPDATE_PROGRESS:
      return "UM_UPDATE_PROGRESS";
    case UM_NEW_INSTANCE_STARTED:
      return "UM_NEW_INSTANCE_STARTED";
    case UM_UPDATE_SIZE:
      return "UM_UPDATE_SIZE";
    case UM_CHECK_SUGGEST_PLAYER:
      return "UM_CHECK_SUGGEST_PLAYER";
    case UM_NEW_VERSION_AVAILABLE:
      return "UM_NEW_VERSION_AVAILABLE";
    case UM_INSTANCE_HANDOFF:
      return "UM_INSTANCE_HANDOFF";
    case WM_NCHITTEST:
      return "WM_NCHITTEST";
    default:
      return nullptr;
  }
}
