// One program per data folder. The running program holds an flock() on the lock file inside the
// data folder, so the lock goes with the folder itself: every spelling of it and every link to it
// (two homes whose data folders lead to one shared folder) meet at the same file. The lock needs
// no right to list any folder, only to reach the data folder and to open (or once make) the file.
// The system drops the lock when the process ends in any way, so a crashed or killed program never
// blocks the next start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_descriptor.hpp"

namespace dv {

inline constexpr std::string_view kLockFileName = ".dovanta-lock";

class InstanceLock {
 public:
  enum class State {
    Held,           // this program holds it
    HeldElsewhere,  // another running program holds it
    Unavailable,    // no lock can be had here (see error())
  };

  // Takes the lock of `data_folder`, making the folder and the lock file when missing.
  explicit InstanceLock(const std::filesystem::path& data_folder);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // Why no lock can be had, naming the folder; empty unless Unavailable.
  const std::string& error() const { return error_; }
  // The lock file's identity, known once the file is open (held here or elsewhere).
  std::optional<FileIdentity> identity() const { return identity_; }
  // Held elsewhere: tries once more and takes the lock when its holder has ended.
  State try_again();
  // Held: the data folder did not exist before the lock was first taken in it, so nothing but the
  // lock has been put there yet: this start made it, or an earlier start made it and ended before
  // it got any further. The one-time legacy move, which runs only on a data folder that does not
  // exist yet, counts it as not existing.
  bool data_folder_is_new() const;

 private:
  std::filesystem::path data_folder_;
  bool made_folder_ = false;
  bool made_file_ = false;
  FileDescriptor file_;  // closing it drops the lock
  State state_ = State::Unavailable;
  std::string error_;
  std::optional<FileIdentity> identity_;
};

// True when `data_folder` does not exist or holds nothing but the lock file. A folder that cannot
// be listed holds something as far as this is concerned.
bool holds_nothing_but_the_lock(const std::filesystem::path& data_folder);

}  // namespace dv
