// Who holds a file's flock(), as the system lists it in /proc/locks: a later start that gets no
// answer from the lock's holder tells the user what it is, and the lock file may be replaced when
// its holder is another user's process (which can never be this user's program).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/file_steps.hpp"

namespace dv {

struct LockHolder {
  pid_t pid = 0;
  std::optional<uid_t> uid;   // the process's effective user; none when it cannot be read
  std::string name;           // its command name; empty when it cannot be read
  bool this_program = false;  // it runs this program's executable (the same file, or one at its path)
};

// The process that holds an flock() on the file `lock`; none when the system lists no holder
// this process can see.
std::optional<LockHolder> find_lock_holder(FileIdentity lock);

// What a later start tells the user when its data folder's lock is held by `holder` (or by a
// process the system does not show), which does not run this program and gives no answer.
std::string lock_held_message(const std::filesystem::path& data_folder, const std::optional<LockHolder>& holder);

}  // namespace dv
