// One program per data folder. The running program holds an flock() on the lock file inside the
// data folder, so the lock goes with the folder itself: every spelling of it and every link to it
// (two homes whose data folders lead to one shared folder) meet at the same file. The lock needs
// no right to list any folder, only to reach the data folder and to open (or once make) the file.
// The system drops the lock when the process ends in any way, so a crashed or killed program never
// blocks the next start.
//
// Whoever can open a file can flock() it, so the lock file is this user's alone (mode 0600). One
// that another user could open (left by an earlier version, or made by someone else) is replaced
// by a new one, once no program of this user holds it: a descriptor someone opened earlier then
// locks a file that no start looks at any more. A lock counts only on the file the name leads to
// once it is locked, and only one start at a time replaces the file (under the lock of a second
// file beside it), so of several starts at one moment exactly one holds the lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

namespace dv {

inline constexpr std::string_view kLockFileName = ".dovanta-lock";
// Beside the lock file: its flock() lets one start at a time replace the lock file.
inline constexpr std::string_view kLockSwapName = ".dovanta-lock-swap";
// The running program's socket for later starts, beside the lock file (see show_requests.hpp).
inline constexpr std::string_view kShowSocketName = ".dovanta-show";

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
  std::optional<FileIdentity> identity() const;
  // The data folder, opened once when the lock was first sought (an O_PATH descriptor, -1 when it
  // could not be opened): the lock file and the socket beside it are reached through it.
  int folder() const { return folder_.get(); }
  const std::filesystem::path& data_folder() const { return data_folder_; }
  // Held elsewhere: tries once more and takes the lock when its holder has ended.
  State try_again();
  // Held: the data folder did not exist before the lock was first taken in it, so nothing but the
  // lock has been put there yet: this start made it, or an earlier start made it and ended before
  // it got any further. The one-time legacy move, which runs only on a data folder that does not
  // exist yet, counts it as not existing.
  bool data_folder_is_new() const;

 private:
  enum class Replacement {
    Done,       // the new file, locked, is at the lock's name
    NameMoved,  // the name no longer leads to the file judged: look again
    Busy,       // another start is replacing the file right now
  };
  void settle();
  Status open_file();
  Result<Replacement> replace_file();

  std::filesystem::path data_folder_;
  FileDescriptor folder_;
  bool made_folder_ = false;
  bool made_file_ = false;
  FileDescriptor file_;  // closing it drops the lock
  // The open file is not this user's alone (another user owns it, or may open it).
  bool open_to_others_ = false;
  // The lock file is another user's and cannot be opened at all: which file it is.
  std::optional<FileIdentity> unopenable_foreign_file_;
  State state_ = State::Unavailable;
  std::string error_;
};

// True when `data_folder` does not exist or holds nothing but the running program's own files
// (the lock file and its socket). A folder that cannot be listed holds something as far as this
// is concerned.
bool holds_nothing_but_the_lock(const std::filesystem::path& data_folder);

// Whether `name` (a name inside the data folder) is one of the running program's own files.
bool is_running_program_file(const std::filesystem::path& name);

}  // namespace dv
