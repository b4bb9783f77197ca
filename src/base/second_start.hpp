// A start that finds its data folder's lock held by another program.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/instance_lock.hpp"
#include "base/show_requests.hpp"

namespace dv {

enum class SecondStart {
  Shown,    // the running program shows its window; this start ends
  RunsNow,  // the running program has ended meanwhile and this start holds the lock
  GiveUp,   // the running program could not be reached, or did not end in time
};

struct SecondStartLimits {
  // How long a holder that cannot be reached is tried (one that has just taken the lock listens
  // a moment later; another user's program is never reached).
  std::chrono::milliseconds reach{3000};
  // How long a holder that answered "closing" is waited for: its page's saves and its close backup.
  std::chrono::milliseconds closing{30000};
  std::chrono::milliseconds pause{50};
  ShowAskLimits ask{};
};

// Asks the holder of `lock` (reached at `socket`, when there is a folder for it) to show its window,
// and when it is closing waits for it to end and takes the lock. Never waits beyond the limits.
// `on_closing` runs once, when the holder first answers that it is closing.
SecondStart settle_second_start(InstanceLock& lock, const std::optional<std::filesystem::path>& socket,
                                const SecondStartLimits& limits = {}, const std::function<void()>& on_closing = {});

}  // namespace dv
