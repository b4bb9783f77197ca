#include "base/second_start.hpp"

#include <thread>

namespace dv {

SecondStart settle_second_start(InstanceLock& lock, const std::optional<std::filesystem::path>& socket,
                                const SecondStartLimits& limits, const std::function<void()>& on_closing) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  bool closing = false;
  for (;;) {
    switch (lock.try_again()) {
      case InstanceLock::State::Held:
        return SecondStart::RunsNow;
      case InstanceLock::State::Unavailable:
        return SecondStart::GiveUp;
      case InstanceLock::State::HeldElsewhere:
        break;
    }
    const ShowAnswer answer = socket ? ask_to_show(*socket, limits.ask) : ShowAnswer::Unreachable;
    if (answer == ShowAnswer::Shown) return SecondStart::Shown;
    if (!closing && answer == ShowAnswer::Closing) {
      closing = true;
      if (on_closing) on_closing();
    }
    if (Clock::now() - started >= (closing ? limits.closing : limits.reach)) return SecondStart::GiveUp;
    std::this_thread::sleep_for(limits.pause);
  }
}

}  // namespace dv
