// The persistent probe (norvale-probe and its client) when things go wrong:
// files it cannot read, helpers that crash, hang or babble, and callers on
// several threads. Whether it reads clips as ffprobe does is checked beside
// ffprobe's own test, on the same clips (MediaProbeTest.cpp).
#include "platform/FfprobeMediaProbe.h"
#include "platform/ProbeServerMediaProbe.h"
#include "platform/Process.h"
#include "tests/platform/SameMediaInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>

namespace {

using platform::MediaInfo;
using platform::ProbeServerMediaProbe;
using testing_support::WriteFile;

class ProbeServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(testing_support::MakeTempDir("probe-server"));
    MakeClip("one.mp4");
  }
  // A short clip with picture and sound; the container follows the name.
  static void MakeClip(const std::string& name) {
    testing_support::ProgramResult r =
        testing_support::RunProgram({"ffmpeg",       "-nostdin",
                                     "-hide_banner", "-loglevel",
                                     "error",        "-y",
                                     "-f",           "lavfi",
                                     "-i",           "testsrc=size=96x64:rate=25:duration=0.4",
                                     "-f",           "lavfi",
                                     "-i",           "sine=duration=0.4",
                                     "-c:v",         "mpeg4",
                                     "-c:a",         "mp2",
                                     "-shortest",    *dir_ + name});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // A helper that misbehaves once, after it has taken a request, and then
  // serves as the real one does.
  static std::string OnceThenReal(const std::string& name, const std::string& misbehaviour) {
    const std::string path = WriteFile(*dir_ + name,
                                       "#!/bin/sh\nif [ ! -e \"$0.done\" ]; then\n  : >\"$0.done\"\n"
                                       "  head -c 1 >/dev/null\n  " +
                                           misbehaviour + "\nfi\nexec " NORVALE_PROBE_PATH "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  static std::string* dir_;
  std::string clip = *dir_ + "one.mp4";
};
std::string* ProbeServerTest::dir_ = nullptr;

TEST_F(ProbeServerTest, UnreadableFilesFailWithFfprobesReason) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {WriteFile(*dir_ + "notes.txt", "plain words, no pictures\n"), "Invalid data found"},
      {WriteFile(*dir_ + "empty.mp4", ""), "moov atom not found"},
      {*dir_ + "missing.mp4", "No such file or directory"},
  };
  ProbeServerMediaProbe probe(NORVALE_PROBE_PATH);
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    std::string error;
    EXPECT_FALSE(probe.probe(file, &error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
  // Failing requests leave the helper serving.
  std::string error;
  EXPECT_TRUE(probe.probe(clip, &error)) << error;
}

// Names that would trip a line-based request or a protocol: a newline, a
// colon, a quote and text that is not UTF-8 in the name.
TEST_F(ProbeServerTest, OddFileNamesAreRead) {
  ProbeServerMediaProbe probe(NORVALE_PROBE_PATH);
  for (const char* name : {"two\nlines.mp4", "concat:a \"b\".mp4", "caf\xe9.mp4"}) {
    SCOPED_TRACE(name);
    const std::string odd = *dir_ + name;
    std::filesystem::copy_file(clip, odd, std::filesystem::copy_options::overwrite_existing);
    std::string error;
    std::optional<MediaInfo> info = probe.probe(odd, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->container, "mov,mp4,m4a,3gp,3g2,mj2");
  }
}

TEST_F(ProbeServerTest, AHelperThatFailsIsReplaced) {
  struct Case {
    const char* what;
    std::string helper;
    const char* reason;  // a part of the expected reason
    int timeoutMs = 30000;
  };
  const std::vector<Case> cases = {
      {"crashes", OnceThenReal("crashes", "kill -SEGV $$"), "the probe crashed (SIGSEGV)"},
      {"exits", OnceThenReal("exits", "exit 3"), "exit code 3"},
      // The limit also holds for the real helper's answer that follows, which
      // under a sanitizer on a busy machine may take longer than a blink.
      {"hangs", OnceThenReal("hangs", "exec sleep 60"), "no answer within 3 s", 3000},
      {"babbles", OnceThenReal("babbles", "echo 'Segmentation fault'; exec sleep 60"), "unreadable"},
      {"lies about its length", OnceThenReal("lies", "echo 99999999999; exec sleep 60"), "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ProbeServerMediaProbe probe(c.helper, c.timeoutMs);
      std::string error;
      EXPECT_FALSE(probe.probe(clip, &error));
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      std::optional<MediaInfo> next = probe.probe(clip, &error);
      ASSERT_TRUE(next) << error;
      EXPECT_EQ(next->streams.size(), 2u);
    }
    EXPECT_EQ(platform::LiveChildCount(), 0);  // the failed one was ended, the idle one with the probe
  }

  ProbeServerMediaProbe missing(*dir_ + "no-such-helper");
  std::string error;
  EXPECT_FALSE(missing.probe(clip, &error));
  EXPECT_NE(error.find("could not start"), std::string::npos) << error;
}

// Workers share one probe: each caller gets a helper of its own, and a
// helper left by a thread that has ended (and so was killed with it) is
// replaced without failing the request.
TEST_F(ProbeServerTest, CallersOnSeveralThreadsAreAllAnswered) {
  MakeClip("two.mkv");
  const std::string other = *dir_ + "two.mkv";
  platform::FfprobeMediaProbe ffprobe(platform::FindProgram("ffprobe"));
  std::string error;
  const std::optional<MediaInfo> wantOne = ffprobe.probe(clip, &error);
  const std::optional<MediaInfo> wantOther = ffprobe.probe(other, &error);
  ASSERT_TRUE(wantOne && wantOther) << error;

  ProbeServerMediaProbe probe(NORVALE_PROBE_PATH);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::latch together(2);
    std::optional<MediaInfo> got[2];
    std::string errors[2];
    auto worker = [&](int i, const std::string& file) {
      together.arrive_and_wait();
      for (int n = 0; n < 5; ++n) got[i] = probe.probe(file, &errors[i]);
    };
    std::thread a(worker, 0, clip);
    std::thread b(worker, 1, other);
    a.join();
    b.join();
    ASSERT_TRUE(got[0]) << errors[0];
    ASSERT_TRUE(got[1]) << errors[1];
    testing_support::ExpectSameMediaInfo(*wantOne, *got[0]);
    testing_support::ExpectSameMediaInfo(*wantOther, *got[1]);
  }
  std::optional<MediaInfo> fromHere = probe.probe(clip, &error);
  ASSERT_TRUE(fromHere) << error;
}

// When a thread ends, the kernel kills the helpers it started a moment after
// join() has returned, so every idle helper may still look alive and then die
// with the request in its pipe. Here two idle helpers die so at their second
// request: the retry must start a helper rather than take the other one.
TEST_F(ProbeServerTest, IdleHelpersThatAllDieAtTheNextRequestCostOneFreshHelper) {
  const std::string answer = *dir_ + "answer";
  testing_support::ProgramResult r = testing_support::RunProgram(
      {"sh", "-c", "printf '%s\\0' \"$1\" | \"$2\" >\"$3\"", "sh", clip, NORVALE_PROBE_PATH, answer});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The first answer is slow, so two callers at once get a helper each.
  const std::string helper = WriteFile(*dir_ + "dies-second", "#!/bin/bash\nread -r -d '' path\nsleep 0.3\ncat '" +
                                                                  answer + "'\nread -r -d '' path\nkill -KILL $$\n");
  std::filesystem::permissions(helper, std::filesystem::perms::owner_all);

  ProbeServerMediaProbe probe(helper);
  std::string errors[2];
  std::latch answered(2);
  std::latch checked(1);
  // The callers stay until the end, so their helpers die only when asked.
  auto caller = [&](int i) {
    EXPECT_TRUE(probe.probe(clip, &errors[i])) << errors[i];
    answered.count_down();
    checked.wait();
  };
  std::thread a(caller, 0);
  std::thread b(caller, 1);
  answered.wait();
  std::string error;
  EXPECT_TRUE(probe.probe(clip, &error)) << error;
  checked.count_down();
  a.join();
  b.join();
}

}  // namespace

// The input pipe a helper reads its requests from: what is written arrives,
// and writing to a child that has gone answers with a reason, not with a
// SIGPIPE that would end the test process (which does not ignore it).
TEST(ProcessInput, WrittenBytesArriveAndAGoneChildIsAFailure) {
  std::unique_ptr<platform::Process> cat = platform::GetProcessFactory().create();
  cat->pipeInput();
  std::string error;
  ASSERT_TRUE(cat->start({"head", "-c", "6"}, &error)) << error;
  ASSERT_TRUE(cat->writeInput("two\0x\n", 6, 1000, &error)) << error;
  ASSERT_EQ(cat->waitForExit(10000), platform::Process::WaitResult::Exited);
  char buffer[64];
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(cat->readOutput(buffer, sizeof buffer))),
            std::string("two\0x\n", 6));
  EXPECT_FALSE(cat->writeInput("more", 4, 1000, &error));
  EXPECT_NE(error.find("Broken pipe"), std::string::npos) << error;

  std::unique_ptr<platform::Process> plain = platform::GetProcessFactory().create();
  ASSERT_TRUE(plain->start({"true"}, &error)) << error;
  EXPECT_FALSE(plain->writeInput("x", 1, 1000, &error));
  EXPECT_EQ(error, "no input pipe");
  plain->waitForExit(10000);
}
