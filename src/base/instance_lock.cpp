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
const std::string kSwapName(kLockSwapName);

// How often the name may turn out to lead to another file than the one just locked before the
// lock gives up (only someone who keeps replacing the file could make that happen).
constexpr int kSettleAttempts = 16;

// A file of the lock's opened without following a link put in its place and without waiting on a
// FIFO; read access is enough for flock(), write access serves a file that only allows writing.
int open_lock_file(int folder, const std::string& name, int create) {
  const int flags = create | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folder, name.c_str(), O_RDONLY | flags, 0600);
  if (fd < 0 && errno == EACCES) fd = ::openat(folder, name.c_str(), O_WRONLY | flags, 0600);
  return fd;
}

// The lock file, made when missing; `made` tells whether this call made it.
int open_or_make_lock_file(int folder, bool& made) {
  for (;;) {
    int fd = open_lock_file(folder, kLockName, 0);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open_lock_file(folder, kLockName, O_CREAT | O_EXCL);
    made = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
    // another start made it in between: open that one
  }
}

// Whether `name` in the folder leads to the file `file` (a link there leads nowhere).
bool name_leads_to(int folder, const std::string& name, const FileIdentity& file) {
  struct stat at_name {};
  if (::fstatat(folder, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return FileIdentity{at_name.st_dev, at_name.st_ino} == file;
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

// One look at the lock: take it when free, counting it only on the file the name leads to; and
// replace a file that is not this user's alone once no program of this user can hold it.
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
      // A file that another start has put a new one in place of counts for nothing, free or not:
      // let it go (and its lock with it) and look at the file the name leads to now.
      if (!name_leads_to(folder_.get(), kLockName, file_.identity())) {
        file_ = FileDescriptor();
        continue;
      }
    }
    // Another user's process is never this user's program, and no program of this user can have
    // opened a file it cannot open.
    const auto held_by_another_user = [this] {
      const std::optional<LockHolder> holder = find_lock_holder(file_.identity());
      return holder && holder->uid && *holder->uid != ::geteuid();
    };
    if (unopenable_foreign_file_ || (open_to_others_ && (free || held_by_another_user()))) {
      const Result<Replacement> replaced = replace_file();
      if (!replaced) {
        error_ = replaced.error();
        state_ = State::Unavailable;
        return;
      }
      if (*replaced == Replacement::Busy) {
        state_ = State::HeldElsewhere;  // another start is replacing it; the next look finds its file
        return;
      }
      if (*replaced == Replacement::NameMoved) {
        file_ = FileDescriptor();
        unopenable_foreign_file_.reset();
      }
      continue;  // look at the new file (locked already when it is this start's)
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
      unopenable_foreign_file_ = FileIdentity{info.st_dev, info.st_ino};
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

// Puts a new lock file of this user's alone, locked already, at the lock's name in one step, in
// place of the file judged replaceable. Replacements happen one at a time, under the flock() of a
// second file of this user's alone beside the lock, and only while the name still leads to the
// file judged: of several starts that judged one file, the first replaces it and the others find
// the name leading to its new file.
Result<InstanceLock::Replacement> InstanceLock::replace_file() {
  const FileIdentity judged = unopenable_foreign_file_ ? *unopenable_foreign_file_ : file_.identity();
  FileDescriptor swap(open_lock_file(folder_.get(), kSwapName, O_CREAT));
  if (!swap.is_open()) return fail(os_error_text(errno));
  struct stat info {};
  if (::fstat(swap.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    return fail((data_folder_ / kSwapName).string() + " is not a plain file of this user's alone");
  }
  if (const int error = lock_now(swap.get()); error != 0) {
    if (error != EWOULDBLOCK) return fail(os_error_text(error));
    return Replacement::Busy;
  }
  if (!name_leads_to(folder_.get(), kSwapName, swap.identity())) return Replacement::Busy;
  if (!name_leads_to(folder_.get(), kLockName, judged)) return Replacement::NameMoved;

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
  unopenable_foreign_file_.reset();
  return Replacement::Done;
}

bool InstanceLock::data_folder_is_new() const {
  if (state_ != State::Held) return false;
  return made_folder_ || (!made_file_ && holds_nothing_but_the_lock(data_folder_));
}

bool is_running_program_file(const fs::path& name) {
  return name == kLockFileName || name == kLockSwapName || name == kShowSocketName;
}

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
