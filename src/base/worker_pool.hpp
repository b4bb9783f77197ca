// A small pool of plain threads for work that must not block the main thread (a PDF wait, an
// HTTP request). Tasks run in the order they were posted, on whichever worker is free.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dv {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t workers);
  // Runs the tasks already posted, then joins the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task. An exception that escapes a task is swallowed so the worker lives on; a
  // task that must reply does so itself.
  void post(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace dv
