// A minimal Norvale for tests that must kill it: queues one job and waits
// for ever while its worker runs the converter.
//
//   engine_host SOURCE CONVERTER TEMPLATE OUTPUT_FOLDER
#include "core/Configuration.h"
#include "engine/DownloadQueue.h"
#include "platform/fakes/FakeEventLoop.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: engine_host SOURCE CONVERTER TEMPLATE OUTPUT_FOLDER\n");
    return 2;
  }
  {
    PrefsLockScope prefs(__FILE_NAME__, __LINE__);
    Config().prefs.SaveTo = argv[4];
    Config().prefs.MaxThreads = 1;
  }

  platform::FakeEventLoop loop;
  DownloadQueue queue(loop);
  MyVideo job;
  job.id = 1;
  job.url = argv[1];
  job.exe = argv[2];
  job.cmd = argv[3];
  job.ext = ".mp4";
  job.isLocalFile = true;
  queue.addSite(&job);
  loop.fireTimers();
  for (;;) ::pause();
}
