// The main loop's queue without a loop: the order in which posted work runs, and when a back
// end is asked to wake its loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "shell/loop/posted_work.hpp"

namespace quillora::shell {
namespace {

TEST(PostedWorkTest, WorkFromManyThreadsRunsInEachThreadsOrderAfterOneWake) {
  PostedWork work;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> wakes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        if (work.add([&, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); })) ++wakes;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wakes.load(), 1);
  work.run_batch();
  for (const auto& from_one_thread : seen) {
    ASSERT_EQ(from_one_thread.size(), std::size_t(kEach));
    EXPECT_TRUE(std::is_sorted(from_one_thread.begin(), from_one_thread.end()));
  }
}

TEST(PostedWorkTest, WorkPostedWhileABatchRunsWaitsForTheNextWake) {
  PostedWork work;
  std::vector<std::string> ran;
  bool woken_again = false;
  ASSERT_TRUE(work.add([&] {
    ran.push_back("answer");
    // Posted from inside the batch, as a command answered at once from a callback is.
    woken_again = work.add([&] { ran.push_back("item posted by the answer"); });
  }));
  EXPECT_FALSE(work.add([&] { ran.push_back("item posted before the batch"); }));
  work.run_batch();
  EXPECT_EQ(ran, (std::vector<std::string>{"answer", "item posted before the batch"}));
  EXPECT_TRUE(woken_again);
  work.run_batch();
  EXPECT_EQ(ran.back(), "item posted by the answer");
  // Nothing waits: a wake with nothing to run does nothing, and the next work asks again.
  work.run_batch();
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_TRUE(work.add([] {}));
}

}  // namespace
}  // namespace quillora::shell
