/*
 * Runs a callable on a new POSIX thread whose stack size the caller chooses, blocks until it ends,
 * and reports whether it returned without throwing.
 */
#include "shell/large_stack_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace dv::shell {

namespace {

// Lives on the caller's stack, which stays valid because the caller joins the thread before
// returning.
struct ThreadJob {
  const std::function<void()>* work;
  std::string name;
  bool completed = false;
};

void* thread_main(void* raw) {
  auto* job = static_cast<ThreadJob*>(raw);
  // Linux allows thread names of 15 characters plus the terminator, so longer names are cut.
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  try {
    (*job->work)();
    job->completed = true;
  } catch (...) {
    job->completed = false;
  }
  return nullptr;
}

}  // namespace

Result<ThreadOutcome> run_on_thread_with_stack(std::size_t stack_bytes, const std::string& name,
                                               const std::function<void()>& work) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return fail(std::strerror(rc));
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  ThreadJob job{&work, name};
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, &thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return fail(std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")");
  pthread_join(thread, nullptr);
  return ThreadOutcome{job.completed};
}

}  // namespace dv::shell
