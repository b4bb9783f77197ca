/*
 * Tracks each handed-over command by id in shared state. begin adds an entry and a Job's
 * destructor erases it; the destructor that empties the map runs the calls queued by when_idle and
 * wakes wait_until_idle. An entry can hold a removal for the command's new file. remove_files
 * takes those removals out, runs them, and sets a flag so that later keep_file calls remove at
 * once.
 */
#include "base/pdf_jobs.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace dv {

struct PdfJobs::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t next_id = 1;
  // Each command under way, with what removes its new file (empty until it has one).
  std::map<std::uint64_t, std::function<void()>> under_way;
  std::vector<std::function<void()>> idle_calls;
  bool waits_cut = false;
  bool removing = false;  // the exit has removed the new files: a file made from now on goes at once
};

PdfJobs::Job::~Job() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(state_->mutex);
    state_->under_way.erase(id_);
    // The calls are swapped out under the lock and run after it is released, so a call may use
    // PdfJobs again without locking the non-recursive mutex twice.
    if (state_->under_way.empty()) calls.swap(state_->idle_calls);
  }
  state_->changed.notify_all();
  for (auto& call : calls) {
    try {
      call();
    } catch (...) {
      // A caller that fails leaves the others their turn.
    }
  }
}

void PdfJobs::Job::keep_file(std::function<void()> remove) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->removing) {
      // A removal is stored only while its entry exists, which is from begin until the job's
      // destructor.
      if (auto it = state_->under_way.find(id_); it != state_->under_way.end()) it->second = std::move(remove);
      return;
    }
  }
  // Once remove_files has set the flag, the removal runs here, outside the lock.
  remove();
}

PdfJobs::PdfJobs() : state_(std::make_shared<State>()) {}

std::shared_ptr<PdfJobs::Job> PdfJobs::begin() {
  std::lock_guard lock(state_->mutex);
  const std::uint64_t id = state_->next_id++;
  // The entry starts with no removal, and remove_files skips null entries.
  state_->under_way.emplace(id, nullptr);
  return std::make_shared<Job>(state_, id);
}

bool PdfJobs::idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->under_way.empty();
}

void PdfJobs::when_idle(std::function<void()> then) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->under_way.empty()) {
      state_->idle_calls.push_back(std::move(then));
      return;
    }
  }
  then();
}

bool PdfJobs::wait_until_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, limit, [this] { return state_->under_way.empty() || state_->waits_cut; });
  // The result is false when the wait ended on the limit or on a cut while jobs are still under
  // way.
  return state_->under_way.empty();
}

void PdfJobs::cut_waits() {
  {
    std::lock_guard lock(state_->mutex);
    state_->waits_cut = true;
  }
  state_->changed.notify_all();
}

void PdfJobs::remove_files() {
  std::vector<std::function<void()>> removals;
  {
    std::lock_guard lock(state_->mutex);
    state_->removing = true;
    for (auto& [id, remove] : state_->under_way) {
      // exchange leaves null behind, so a second remove_files call does not run the same removal
      // again.
      if (remove) removals.push_back(std::exchange(remove, nullptr));
    }
  }
  for (auto& remove : removals) {
    try {
      remove();
    } catch (...) {
      // The others are still removed.
    }
  }
}

}  // namespace dv
