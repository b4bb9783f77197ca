/*
 * Loops until the lock is taken, the holder shows its window, or a limit or cancellation ends the
 * attempt, pausing between rounds. Before any closing answer, the reach limit counts from the
 * start. After one, closing_silence counts from the latest closing answer, so a holder that keeps
 * answering closing keeps the wait going.
 */
#include "base/second_start.hpp"

#include <thread>

namespace dv {

SecondStart settle_second_start(InstanceLock& lock, const SecondStartLimits& limits,
                                const std::function<void()>& on_closing, const std::atomic<bool>* cancelled) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  bool closing = false;
  Clock::time_point last_closing_answer;
  for (;;) {
    if (cancelled != nullptr && cancelled->load()) return SecondStart::Cancelled;
    switch (lock.try_again()) {
      case InstanceLock::State::Held:
        return SecondStart::RunsNow;
      case InstanceLock::State::Unavailable:
        return SecondStart::GiveUp;
      case InstanceLock::State::HeldElsewhere:
        break;
    }
    const ShowAnswer answer = ask_to_show(show_socket_path(lock), limits.ask);
    if (answer == ShowAnswer::Shown) return SecondStart::Shown;
    const Clock::time_point now = Clock::now();
    if (answer == ShowAnswer::Closing) {
      last_closing_answer = now;
      if (!closing && on_closing) on_closing();
      closing = true;
    }
    // With the defaults, a holder that never answers is tried for 3000 ms, about once every 50 ms
    // plus the time each ask takes.
    if (!closing && now - started >= limits.reach) return SecondStart::GiveUp;
    if (closing && now - last_closing_answer >= limits.closing_silence) return SecondStart::StoppedAnswering;
    std::this_thread::sleep_for(limits.pause);
  }
}

}  // namespace dv
