/*
 * Takes the file lists that later starts hand to this instance and queues them from the window's
 * own message loop. OneInstance1InstanceStarted stores a non-empty list and posts
 * UM_NEW_INSTANCE_STARTED; when that message is handled, NewInstanceStartedHandler passes each
 * stored path to the queue callback. The stored list is the only state the two calls share.
 */
#include "ui/InstanceHandoffReceiver.h"

#include "core/DebugLog.h"
#include "core/Messages.h"

InstanceHandoffReceiver::InstanceHandoffReceiver(platform::MessagePoster& mainWindow, AddFileToQueue addFileToQueue)
    : mainWindow_(mainWindow), addFileToQueue_(std::move(addFileToQueue)) {}

void InstanceHandoffReceiver::OneInstance1InstanceStarted(const std::vector<std::string>& params) {
  DebugLog(LOG_GENERAL, "TFormMain::OneInstance1InstanceStarted BEGIN");
  DebugLog(LOG_GENERAL, "TFormMain::OneInstance1InstanceStarted: params->Count=%d", static_cast<int>(params.size()));
  for (size_t i = 0; i < params.size(); ++i)
    DebugLog(LOG_GENERAL, "TFormMain::OneInstance1InstanceStarted: params[%d]=[%s]", static_cast<int>(i),
             params[i].c_str());
  if (!params.empty()) {
    // Replaces, rather than adds to, any list still waiting for its message.
    pendingParams_ = params;
    mainWindow_.post(UM_NEW_INSTANCE_STARTED, 0, 0);
    DebugLog(LOG_GENERAL,
             "TFormMain::OneInstance1InstanceStarted: Handle shell extension use of already running instance");
  }
  DebugLog(LOG_GENERAL, "TFormMain::OneInstance1InstanceStarted END");
}

void InstanceHandoffReceiver::NewInstanceStartedHandler() {
  DebugLog(LOG_GENERAL, "TFormMain::NewInstanceStartedHandler: BEGIN");
  const std::vector<std::string> snapshot = pendingParams_;
  for (const std::string& path : snapshot) {
    // With no callback set, the paths are passed over and nothing is queued.
    if (addFileToQueue_) addFileToQueue_(path);
  }
  DebugLog(LOG_GENERAL, "TFormMain::NewInstanceStartedHandler: END");
}
