#pragma once

#include "platform/EventLoop.h"

#include <functional>
#include <string>
#include <vector>

// The main window's side of the single-instance hand-off. The window owns one,
// binds MyOneInstance::OnInstanceStarted to OneInstance1InstanceStarted and
// calls NewInstanceStartedHandler when UM_NEW_INSTANCE_STARTED arrives (after
// its own default processing). User-interface thread only.
class InstanceHandoffReceiver {
 public:
  using AddFileToQueue = std::function<void(const std::string& path)>;

  InstanceHandoffReceiver(platform::MessagePoster& mainWindow, AddFileToQueue addFileToQueue);

  // Keeps the handed-over paths in pendingParams and posts
  // UM_NEW_INSTANCE_STARTED, so they are queued from the window's own message
  // loop rather than inside the hand-off. An empty list changes nothing.
  void OneInstance1InstanceStarted(const std::vector<std::string>& params);
  // Queues every path of the latest hand-off, first to last. Works on a copy:
  // a nested message loop (a warning box while a file is queued) may deliver
  // the next hand-off, which replaces pendingParams but not this run's paths.
  void NewInstanceStartedHandler();

  const std::vector<std::string>& pendingParams() const { return pendingParams_; }

 private:
  platform::MessagePoster& mainWindow_;
  AddFileToQueue addFileToQueue_;
  std::vector<std::string> pendingParams_;
};
