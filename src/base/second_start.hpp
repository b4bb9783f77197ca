// A start that finds its data folder's lock held by another program.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "base/instance_lock.hpp"
#include "base/show_requests.hpp"

namespace dv {

enum class SecondStart {
  Shown,             // the running program shows its window; this start ends
  RunsNow,           // the running program has ended meanwhile and this start holds the lock
  GiveUp,            // the holder never answered in time, or no lock can be had (the lock's state says)
  StoppedAnswering,  // the holder answered that it was closing, then went silent, and still holds the lock
  Cancelled,         // the user stopped the wait
};

struct SecondStartLimits {
  // How long a holder that cannot be reached is tried (one that has just taken the lock listens
  // a moment later; a holder that is not this program never answers).
  std::chrono::milliseconds reach{3000};
  // How long a holder that answered "closing" may then go without any answer. A closing program
  // answers until it ends, however long its page's saves and its close backup take, and is
  // waited for all that time.
  std::chrono::milliseconds closing_silence{10000};
  std::chrono::milliseconds pause{50};
  ShowAskLimits ask{};
};

// Asks the holder of `lock` (at the socket beside the lock file) to show its window, and while it
// answers that it is closing waits for it to end and takes the lock. Never waits beyond the limits
// for a holder that does not answer; stops at the next look once `cancelled` (when given) is set.
// `on_closing` runs once, when the holder first answers that it is closing.
SecondStart settle_second_start(InstanceLock& lock, const SecondStartLimits& limits = {},
                                const std::function<void()>& on_closing = {},
                                const std::atomic<bool>* cancelled = nullptr);

}  // namespace dv
