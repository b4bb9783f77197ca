#include "base/worker_pool.hpp"

namespace dv {

WorkerPool::WorkerPool(std::size_t workers) {
  if (workers == 0) workers = 1;
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run_when_quiet(std::chrono::milliseconds quiet, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  quiet_ = quiet;
  quiet_task_ = std::move(task);
}

namespace {

void run_swallowing(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
  }
}

}  // namespace

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  const auto has_work = [this] { return stopping_ || !tasks_.empty(); };
  for (;;) {
    // The worker that finds the pool idle after work waits at most the quiet time; the others,
    // and every worker once the quiet task has run, wait for work alone.
    bool quiet = false;
    if (quiet_task_ && worked_since_quiet_task_ && running_ == 0) {
      quiet = !wake_.wait_for(lock, quiet_, has_work);
    } else {
      wake_.wait(lock, has_work);
    }
    if (quiet) {
      if (running_ == 0 && worked_since_quiet_task_) {
        worked_since_quiet_task_ = false;
        const std::function<void()> quiet_task = quiet_task_;
        lock.unlock();
        run_swallowing(quiet_task);
        lock.lock();
      }
      continue;
    }
    if (tasks_.empty()) return;  // stopping and drained
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    worked_since_quiet_task_ = true;
    ++running_;
    lock.unlock();
    run_swallowing(task);
    lock.lock();
    --running_;
  }
}

}  // namespace dv
