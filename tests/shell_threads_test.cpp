// The context thread's stack and failure forms, and the worker pool.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/worker_pool.hpp"
#include "shell/large_stack_thread.hpp"

namespace {

using dv::shell::run_on_thread_with_stack;

TEST(ContextThread, RunsTheWorkOnAThreadWithAnEightMebibyteStackAndItsName) {
  std::size_t stack = 0;
  char name[16] = {};
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  auto outcome = run_on_thread_with_stack(dv::shell::kContextThreadStack, "gen-app-context", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_TRUE(outcome->completed);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(dv::shell::kContextThreadStack, 8388608u);
  EXPECT_GE(stack, dv::shell::kContextThreadStack);
  EXPECT_STREQ(name, "gen-app-context");
}

TEST(ContextThread, WorkThatEndsAbnormallyIsReportedAsNotCompleted) {
  auto outcome = run_on_thread_with_stack(dv::shell::kContextThreadStack, "t", [] { throw std::runtime_error("x"); });
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->completed);
}

TEST(ContextThread, AThreadThatCannotStartGivesTheSystemError) {
  bool ran = false;
  auto outcome = run_on_thread_with_stack(std::numeric_limits<std::size_t>::max() / 2, "t", [&] { ran = true; });
  ASSERT_FALSE(outcome.ok());
  EXPECT_NE(outcome.error().find("(os error "), std::string::npos) << outcome.error();
  EXPECT_FALSE(ran);
}

TEST(WorkerPool, RunsEveryTaskAndDrainsTheQueueBeforeItEnds) {
  std::atomic<int> done{0};
  {
    dv::WorkerPool pool(3);
    for (int i = 0; i < 200; ++i) pool.post([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 200);
}

TEST(WorkerPool, OneWorkerKeepsPostingOrderAndSurvivesAThrowingTask) {
  std::mutex mutex;
  std::vector<int> order;
  {
    dv::WorkerPool pool(1);
    for (int i = 0; i < 5; ++i) {
      pool.post([&, i] {
        if (i == 2) throw std::runtime_error("task failed");
        std::lock_guard lock(mutex);
        order.push_back(i);
      });
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4}));
}

TEST(WorkerPool, TasksRunOffTheCallingThread) {
  std::atomic<bool> off{false};
  const auto caller = std::this_thread::get_id();
  {
    dv::WorkerPool pool(2);
    pool.post([&] { off = std::this_thread::get_id() != caller; });
  }
  EXPECT_TRUE(off.load());
}

// What the pool's tasks and its quiet task did, in order, and a way to wait for an entry.
class Journal {
 public:
  void add(std::string entry) {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back(std::move(entry));
    }
    changed_.notify_all();
  }
  // Waits (at most 10 s, so that a fault fails rather than hangs) until `count` entries are there.
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entries_.size() >= count; });
    return entries_;
  }
  // Whether an entry comes within `within`.
  bool comes_within(std::size_t count, std::chrono::milliseconds within) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return entries_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

TEST(WorkerPool, TheQuietTaskRunsOnceAfterEachSpellOfWorkAndOnlyAfterTheQuietTime) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kQuiet = std::chrono::milliseconds(30);
  Journal journal;
  Clock::time_point last_task_end;
  Clock::time_point quiet_start;
  dv::WorkerPool pool(1);
  pool.run_when_quiet(kQuiet, [&] {
    quiet_start = Clock::now();
    journal.add("quiet");
  });
  for (int i = 0; i < 3; ++i) {
    pool.post([&, i] {
      journal.add("task " + std::to_string(i));
      last_task_end = Clock::now();
    });
  }
  EXPECT_EQ(journal.wait_for(4), (std::vector<std::string>{"task 0", "task 1", "task 2", "quiet"}));
  EXPECT_GE(quiet_start - last_task_end, kQuiet);

  pool.post([&] { journal.add("task 3"); });
  EXPECT_EQ(journal.wait_for(6),
            (std::vector<std::string>{"task 0", "task 1", "task 2", "quiet", "task 3", "quiet"}));
}

TEST(WorkerPool, TheQuietTaskWaitsForALongTaskOnAnotherWorker) {
  Journal journal;
  dv::WorkerPool pool(2);
  pool.run_when_quiet(std::chrono::milliseconds(1), [&] { journal.add("quiet"); });
  pool.post([&] {
    journal.add("long task");
    // The other worker is idle meanwhile: the quiet task must not come while this one runs.
    if (journal.comes_within(3, std::chrono::milliseconds(300))) journal.add("quiet came beside the long task");
    journal.add("long task ends");
  });
  pool.post([&] { journal.add("short task"); });
  const std::vector<std::string> entries = journal.wait_for(4);
  ASSERT_EQ(entries.size(), 4U);
  EXPECT_EQ(entries[2], "long task ends");
  EXPECT_EQ(entries[3], "quiet");
}

}  // namespace
