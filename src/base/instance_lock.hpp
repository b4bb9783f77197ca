// One program per data folder. The running program holds an flock() on the folder that holds
// the data folder (the Documents folder; locking the data folder itself would create it and so
// skip the one-time legacy move). The system drops the lock when the process ends in any way,
// so a crashed or killed program never blocks the next start. The holder also listens on a
// socket of its own, named after the folder, where a later start asks it to show its window.
#pragma once

#include <filesystem>

namespace dv {

class InstanceLock {
 public:
  // Takes the lock of `folder` (made when missing). When the folder cannot be opened the
  // program runs without a lock rather than not at all.
  explicit InstanceLock(const std::filesystem::path& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Another running program holds the lock of this folder.
  bool held_elsewhere() const { return held_elsewhere_; }
  // The listening socket for show requests while this program holds the lock; -1 otherwise.
  int request_socket() const { return listen_fd_; }

 private:
  int folder_fd_ = -1;
  int listen_fd_ = -1;
  bool held_elsewhere_ = false;
};

// Asks the program that holds the lock of `folder` to show its window; false when it cannot
// be reached (it may still be starting, or be someone else's).
bool ask_running_program_to_show(const std::filesystem::path& folder);

// Takes one request from the listening socket; true when it came from a program of this user.
bool accept_show_request(int listen_fd);

}  // namespace dv
