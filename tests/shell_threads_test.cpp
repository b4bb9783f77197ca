// The context thread's stack and failure forms, and the worker pool.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "base/worker_pool.hpp"
#include "shell/large_stack_thread.hpp"

namespace {

using dv::shell::run_on_thread_with_stack;

// The test pins kContextThreadStack at 8 MiB, that is 8388608 bytes. Only a lower bound is checked
// on the reported stack size. name is 16 bytes, the Linux limit for a thread name including its
// terminator, and "gen-app-context" uses 15 of them.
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

// An exception escaping the work does not fail the call: outcome is ok, with completed false.
TEST(ContextThread, WorkThatEndsAbnormallyIsReportedAsNotCompleted) {
  auto outcome = run_on_thread_with_stack(dv::shell::kContextThreadStack, "t", [] { throw std::runtime_error("x"); });
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->completed);
}

// Half of SIZE_MAX is too large a stack to allocate, so the thread never starts. The work never
// runs, and the error carries the system's "(os error " code.
TEST(ContextThread, AThreadThatCannotStartGivesTheSystemError) {
  bool ran = false;
  auto outcome = run_on_thread_with_stack(std::numeric_limits<std::size_t>::max() / 2, "t", [&] { ran = true; });
  ASSERT_FALSE(outcome.ok());
  EXPECT_NE(outcome.error().find("(os error "), std::string::npos) << outcome.error();
  EXPECT_FALSE(ran);
}

// Destroying the pool at the end of the block waits for every queued task, not only the ones
// running.
TEST(WorkerPool, RunsEveryTaskAndDrainsTheQueueBeforeItEnds) {
  std::atomic<int> done{0};
  {
    dv::WorkerPool pool(3);
    for (int i = 0; i < 200; ++i) pool.post([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 200);
}

// A single worker runs tasks in posting order. The throwing task is lost, and the worker goes on
// with 3 and 4.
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

// The assignment happens on a worker thread, so off is atomic.
TEST(WorkerPool, TasksRunOffTheCallingThread) {
  std::atomic<bool> off{false};
  const auto caller = std::this_thread::get_id();
  {
    dv::WorkerPool pool(2);
    pool.post([&] { off = std::this_thread::get_id() != caller; });
  }
  EXPECT_TRUE(off.load());
}

}  // namespace
