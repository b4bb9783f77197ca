#include "base/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

// The lock file opened without following a link put in its place and without waiting on a FIFO;
// read access is enough for flock(), write access serves a file that only allows writing.
int open_lock_file(const fs::path& file, int create) {
  const int flags = create | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(file.c_str(), O_RDONLY | flags, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | flags, 0666);
  return fd;
}

// The lock file, made when missing; `made` tells whether this call made it.
int open_or_make_lock_file(const fs::path& file, bool& made) {
  for (;;) {
    int fd = open_lock_file(file, 0);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open_lock_file(file, O_CREAT | O_EXCL);
    made = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
    // another start made it in between: open that one
  }
}

std::string cannot_lock(const fs::path& data_folder, const std::string& why) {
  return "Dovanta cannot lock its data folder " + data_folder.string() + ": " + why +
         ". It does not open the schedule without the lock, so that no second program overwrites your changes.";
}

}  // namespace

InstanceLock::InstanceLock(const fs::path& data_folder) : data_folder_(data_folder) {
  std::error_code made;
  made_folder_ = fs::create_directories(data_folder, made);
  if (made) {
    error_ = cannot_lock(data_folder, os_error_text(made));
    return;
  }
  const fs::path file = data_folder / kLockFileName;
  file_ = FileDescriptor(open_or_make_lock_file(file, made_file_));
  if (!file_.is_open()) {
    error_ = cannot_lock(data_folder, os_error_text(errno));
    return;
  }
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error_ = cannot_lock(data_folder, file.string() + " is not a plain file");
    file_ = FileDescriptor();
    return;
  }
  identity_ = FileIdentity{info.st_dev, info.st_ino};
  state_ = State::HeldElsewhere;
  if (try_again() == State::Unavailable) error_ = cannot_lock(data_folder, error_);
}

InstanceLock::State InstanceLock::try_again() {
  if (state_ != State::HeldElsewhere) return state_;
  int locked;
  do {
    locked = ::flock(file_.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    state_ = State::Held;
  } else if (errno != EWOULDBLOCK) {
    error_ = os_error_text(errno);  // for example a file system without locks
    state_ = State::Unavailable;
  }
  return state_;
}

bool InstanceLock::data_folder_is_new() const {
  if (state_ != State::Held) return false;
  return made_folder_ || (!made_file_ && holds_nothing_but_the_lock(data_folder_));
}

bool holds_nothing_but_the_lock(const fs::path& data_folder) {
  std::error_code ec;
  if (!fs::exists(data_folder, ec)) return !ec;
  fs::directory_iterator entries(data_folder, ec);
  if (ec) return false;
  for (const fs::directory_iterator end; entries != end; entries.increment(ec)) {
    if (entries->path().filename() != kLockFileName) return false;
  }
  return !ec;
}

}  // namespace dv
