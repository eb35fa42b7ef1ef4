// The row a worker's report lands on: found by job id through the list's
// index, which must follow rows removed from the middle, cleared and
// re-added; and the job records of removed rows are let go.
#include "engine/DownloadQueue.h"
#include "tests/ui/FormTestSupport.h"

#include <map>
#include <stdexcept>

namespace {

// Ids appended, then rows removed at the front, the middle and the end, one
// or several at once: the index answers like a look through every row, and
// the selection stays on its row or goes with it.
TEST(QueueListModelTest, RowOfJobFollowsRemovals) {
  std::vector<int32_t> ids;
  QueueListModel list;
  for (int32_t i = 0; i < 8; ++i) {
    ids.push_back(100 + i);
    list.appendRow("clip" + std::to_string(i), {"", "", "Queued"}, ids.back());
  }
  list.appendRow("no job", {}, 0);
  auto scan = [&](int32_t id) {
    for (int row = 0; row < list.rowCount(); ++row)
      if (list.rowKey(row) == id) return row;
    return -1;
  };
  auto agrees = [&] {
    for (int32_t id : ids)
      if (list.rowOfJob(id) != scan(id)) return false;
    return list.rowOfJob(-1) == -1 && list.rowOfJob(0) == -1;
  };
  ASSERT_TRUE(agrees());
  // Single rows and runs of rows (first, count), with a selected row before,
  // inside and after the run; the last removal is the last three of six.
  struct Removal {
    int first, count, selected, selectedAfter;
  };
  const int last = list.rowCount() - 1;
  for (const Removal& r : {Removal{3, 1, 5, 4}, Removal{0, 1, 0, -1}, Removal{last, 1, 2, 2}, Removal{2, 3, 3, -1},
                           Removal{1, 2, 6, 4}, Removal{3, 3, -1, -1}}) {
    list.selected = r.selected;
    list.deleteRows(r.first, r.count);
    EXPECT_TRUE(agrees()) << "after removing " << r.count << " rows at " << r.first;
    EXPECT_EQ(list.selected, r.selectedAfter) << "after removing " << r.count << " rows at " << r.first;
    ids.push_back(static_cast<int32_t>(200 + ids.size() + 1));
    list.appendRow("again", {}, ids.back());
    EXPECT_TRUE(agrees()) << "after appending behind row " << r.first;
  }
  EXPECT_THROW(list.deleteRows(list.rowCount() - 1, 2), std::out_of_range);
}

class FormRowIndexTest : public FormTest {
 protected:
  // Posts a progress report from every worker holding a job and checks that
  // each lands on the row of that job's file, and nowhere else.
  void ReportProgressAndCheck(const std::string& step) {
    std::map<int, std::string> expected;  // row -> progress text
    for (int row = 0; row < view.list.rowCount(); ++row) expected[row] = Progress(row);
    for (int slot = 0; slot < DownloadQueue::kMaxWorkers; ++slot) {
      DownloadQueueThreadInfo* info = form->downloadQueue->threadInfoAt(slot);
      if (!info || !running.count(info->locked_getSiteID())) continue;
      int percent = 11 + ++reports;
      int row = RowOf(running[info->locked_getSiteID()]);
      ASSERT_GE(row, 0) << step;
      expected[row] = std::to_string(percent) + "%";
      loop.post(UM_UPDATE_PROGRESS, slot, percent);
    }
    loop.deliverAll();
    for (const auto& [row, text] : expected) EXPECT_EQ(Progress(row), text) << step << ", row " << row;
  }

  // Job id -> file name, for the jobs that hold a worker.
  std::map<int32_t, std::string> running;
  int reports = 0;
};

TEST_F(FormRowIndexTest, ReportsFindTheirRowAfterEveryChangeToTheList) {
  Init(2);
  std::vector<std::string> names = {"a-gate.avi", "b-gate.avi", "c.avi", "d-slow.avi", "e.avi", "f.avi", "g.avi"};
  for (const std::string& name : names) form->AddFileToQueue(Source(name));
  PumpUntil([&] { return Progress(0) == "50%" && Progress(1) == "50%"; });
  for (int row : {0, 1}) running[view.list.rowKey(row)] = view.list.caption(row);
  size_t records = form->JobRecordCount();
  ASSERT_EQ(records, names.size());
  ReportProgressAndCheck("at the start");

  struct Step {
    const char* name;
    std::function<void()> change;
    int rowsRemoved;
  } steps[] = {
      {"a waiting row removed from the middle",
       [&] {
         view.list.selected = RowOf("d-slow.avi");
         form->ButtonDeleteURLClick();
       },
       1},
      {"a waiting row stopped, then the finished rows cleared",
       [&] {
         view.list.selected = RowOf("e.avi");
         form->StopClick();
         form->Clearfinished1Click();
       },
       1},
      {"a stopped row converted again (it moves to the end)",
       [&] {
         view.list.selected = RowOf("c.avi");
         form->StopClick();
         form->ConvertAgainClick();
       },
       0},
      {"the waiting rows cleared",
       [&] {
         form->Clearqueued1Click();
         EXPECT_EQ(view.list.rowCount(), 2);
       },
       3},
  };
  for (const Step& step : steps) {
    step.change();
    records -= static_cast<size_t>(step.rowsRemoved);
    // These rows never reached a worker: their records go at once.
    EXPECT_EQ(form->JobRecordCount(), records) << step.name;
    EXPECT_EQ(form->JobRecordCount(), static_cast<size_t>(view.list.rowCount())) << step.name;
    ReportProgressAndCheck(step.name);
  }

  // Converted rows cleared: a worker still names its last job until it takes
  // the next one, so that record waits for it and no longer.
  for (const char* name : {"a-gate.avi", "b-gate.avi"}) testing_support::WriteFile(dir + name + ".go", "");
  PumpUntil([&] { return form->rowData(0)->done && form->rowData(1)->done; });
  ASSERT_EQ(Status(0), "Done");
  ASSERT_EQ(Status(1), "Done");
  form->Clearfinished1Click();
  EXPECT_EQ(view.list.rowCount(), 0);
  EXPECT_LE(form->JobRecordCount(), 2u);
  form->AddFileToQueue(Source("h.avi"));
  form->AddFileToQueue(Source("i.avi"));
  PumpUntil([&] { return form->rowData(0)->done && form->rowData(1)->done; });
  ASSERT_EQ(Status(0), "Done");
  ASSERT_EQ(Status(1), "Done");
  // Whichever workers took h and i let a's and b's records go.
  EXPECT_EQ(form->JobRecordCount(), 2u);
  form->Clearfinished1Click();
  EXPECT_LE(form->JobRecordCount(), 2u);
}

}  // namespace
