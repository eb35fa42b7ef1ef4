// The queue as the user sees and steers it: rows that show up whatever path
// brought their file.
#include "engine/DownloadQueue.h"
#include "tests/ui/FormTestSupport.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Files from the command line and from a second start never stay hidden
// behind the placeholder picture.
TEST_F(FormTest, RowsReplaceThePlaceholderWhateverBroughtThem) {
  args = {Source("started-with.avi")};
  Create();
  EXPECT_TRUE(view.placeholder);
  loop.deliverAll();
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_FALSE(view.placeholder);

  form.reset();
  view = RecordingView();
  args.clear();
  Init();
  view.placeholder = true;
  form->OneInstance1InstanceStarted({Source("handed-over.avi")});
  loop.deliverAll();
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_FALSE(view.placeholder);

  // A refused file gets a row too, and it is shown.
  view.placeholder = true;
  fs::create_directories(dir + "a-folder");
  form->AddFileToQueue(dir + "a-folder");
  EXPECT_EQ(view.list.rowCount(), 2);
  EXPECT_FALSE(view.placeholder);
}

}  // namespace
