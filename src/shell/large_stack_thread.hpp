// Runs one piece of work on a new thread with a stack of a given size and waits for it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/result.hpp"

namespace dv::shell {

inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

struct ThreadOutcome {
  bool completed;  // false when `work` ended abnormally (it threw)
};

// Starts `work` on a thread with `stack_bytes` of stack and name `name` (at most 15
// characters), waits for it to end. Fails with the system's description of the error when the
// thread cannot be started.
Result<ThreadOutcome> run_on_thread_with_stack(std::size_t stack_bytes, const std::string& name,
                                               const std::function<void()>& work);

}  // namespace dv::shell
