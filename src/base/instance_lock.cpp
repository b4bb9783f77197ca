#include "base/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/lock_holder.hpp"
#include "base/os_error.hpp"
#include "base/private_files.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

const std::string kLockName(kLockFileName);

// How often the name may turn out to lead to another file than the one just locked before the
// lock gives up (only someone who keeps replacing the file could make that happen).
constexpr int kSettleAttempts = 16;

// The lock file opened without following a link put in its place and without waiting on a FIFO;
// read access is enough for flock(), write access serves a file that only allows writing.
int open_lock_file(int folder, int create) {
  const int flags = create | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folder, kLockName.c_str(), O_RDONLY | flags, 0600);
  if (fd < 0 && errno == EACCES) fd = ::openat(folder, kLockName.c_str(), O_WRONLY | flags, 0600);
  return fd;
}

// The lock file, made when missing; `made` tells whether this call made it.
int open_or_make_lock_file(int folder, bool& made) {
  for (;;) {
    int fd = open_lock_file(folder, 0);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open_lock_file(folder, O_CREAT | O_EXCL);
    made = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
    // another start made it in between: open that one
  }
}

int lock_now(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

std::string cannot_lock(const fs::path& data_folder, const std::string& why) {
  return "Dovanta cannot lock its data folder " + data_folder.string() + ": " + why +
         ". It does not open the schedule without the lock, so that no second program overwrites your changes.";
}

}  // namespace

InstanceLock::InstanceLock(const fs::path& data_folder) : data_folder_(data_folder) {
  std::error_code made;
  made_folder_ = make_private_folders(data_folder, made);
  if (made) {
    error_ = cannot_lock(data_folder, os_error_text(made));
    return;
  }
  folder_ = FileDescriptor(::open(data_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.is_open()) {
    error_ = cannot_lock(data_folder, os_error_text(errno));
    return;
  }
  state_ = State::HeldElsewhere;
  settle();
  if (state_ == State::Unavailable) error_ = cannot_lock(data_folder, error_);
}

std::optional<FileIdentity> InstanceLock::identity() const {
  if (!file_.is_open()) return std::nullopt;
  return file_.identity();
}

InstanceLock::State InstanceLock::try_again() {
  if (state_ != State::HeldElsewhere) return state_;
  settle();
  if (state_ == State::Unavailable) error_ = cannot_lock(data_folder_, error_);
  return state_;
}

// One look at the lock: take it when free; replace a file that is not this user's alone once no
// program of this user can hold it; and count a lock only on the file the name leads to now.
void InstanceLock::settle() {
  for (int attempt = 0; attempt < kSettleAttempts; ++attempt) {
    if (!file_.is_open() && !unopenable_foreign_file_) {
      if (Status opened = open_file(); !opened) {
        error_ = opened.error();
        state_ = State::Unavailable;
        return;
      }
    }
    bool free = false;
    if (!unopenable_foreign_file_) {
      const int error = lock_now(file_.get());
      if (error != 0 && error != EWOULDBLOCK) {
        error_ = os_error_text(error);  // for example a file system without locks
        state_ = State::Unavailable;
        return;
      }
      free = error == 0;
    }
    // Another user's process is never this user's program, and no program of this user can have
    // opened a file it cannot open.
    const auto held_by_another_user = [this] {
      const std::optional<LockHolder> holder = find_lock_holder(file_.identity());
      return holder && holder->uid && *holder->uid != ::geteuid();
    };
    if (unopenable_foreign_file_ || (open_to_others_ && (free || held_by_another_user()))) {
      if (Status replaced = replace_file(); !replaced) {
        error_ = replaced.error();
        state_ = State::Unavailable;
        return;
      }
      continue;  // the new file is locked already; check that the name still leads to it
    }
    if (!file_is_at_its_name()) {
      file_ = FileDescriptor();  // the name leads to another file now: that one counts
      continue;
    }
    state_ = free ? State::Held : State::HeldElsewhere;
    return;
  }
  error_ = data_folder_.string() + "/" + kLockName + " keeps being replaced";
  state_ = State::Unavailable;
}

// Opens the file at the lock's name, once; notes whether it is this user's alone.
Status InstanceLock::open_file() {
  const fs::path file = data_folder_ / kLockName;
  bool made = false;
  FileDescriptor opened(open_or_make_lock_file(folder_.get(), made));
  if (!opened.is_open()) {
    const int error = errno;
    struct stat info {};
    if (error == EACCES && ::fstatat(folder_.get(), kLockName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid != ::geteuid()) {
      unopenable_foreign_file_ = true;
      return {};
    }
    return fail(os_error_text(error));
  }
  struct stat info {};
  if (::fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode)) return fail(file.string() + " is not a plain file");
  made_file_ = made_file_ || made;
  open_to_others_ = info.st_uid != ::geteuid() || (info.st_mode & 077) != 0;
  file_ = std::move(opened);
  return {};
}

// Puts a new lock file of this user's alone, locked already, at the lock's name in one step.
Status InstanceLock::replace_file() {
  Result<NewFile> made = create_fresh_file(folder_.get(), kLockName + ".", "", 0600);
  if (!made) return fail(made.error());
  FileDescriptor fresh = std::move(made->file);
  const std::string& name = made->name;
  int error = lock_now(fresh.get());
  if (error == 0 && ::renameat(folder_.get(), name.c_str(), folder_.get(), kLockName.c_str()) != 0) error = errno;
  if (error != 0) {
    (void)::unlinkat(folder_.get(), name.c_str(), 0);
    return fail(os_error_text(error));
  }
  file_ = std::move(fresh);
  open_to_others_ = false;
  unopenable_foreign_file_ = false;
  return {};
}

bool InstanceLock::file_is_at_its_name() const {
  struct stat at_name {};
  if (::fstatat(folder_.get(), kLockName.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return FileIdentity{at_name.st_dev, at_name.st_ino} == file_.identity();
}

bool InstanceLock::data_folder_is_new() const {
  if (state_ != State::Held) return false;
  return made_folder_ || (!made_file_ && holds_nothing_but_the_lock(data_folder_));
}

bool is_running_program_file(const fs::path& name) { return name == kLockFileName || name == kShowSocketName; }

bool holds_nothing_but_the_lock(const fs::path& data_folder) {
  std::error_code ec;
  if (!fs::exists(data_folder, ec)) return !ec;
  fs::directory_iterator entries(data_folder, ec);
  if (ec) return false;
  for (const fs::directory_iterator end; entries != end; entries.increment(ec)) {
    if (!is_running_program_file(entries->path().filename())) return false;
  }
  return !ec;
}

}  // namespace dv
