// The system's words for an error, with the file or step in front.
#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(ErrorTextTest, SaysTheSystemsWordsWithTheirContext) {
  EXPECT_EQ(platform::ErrnoText(ENOENT), "No such file or directory");
  EXPECT_EQ(platform::ErrnoText("opening /tmp/x", EACCES), "opening /tmp/x: Permission denied");
  // A number the system has no words for still says which one it was.
  EXPECT_NE(platform::ErrnoText(99999).find("99999"), std::string::npos);
}

}  // namespace
