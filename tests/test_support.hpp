// Helpers shared by the host tests: temporary folders and scoped environment variables.
#pragma once

#include <grp.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace dv::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dovanta-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1); else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The working folder set to `folder` while the object lives, then back to what it was.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path old_;
};

// Runs `body` in a child process: its result (-1 when it did not end normally) and its peak
// resident memory in kilobytes.
inline std::pair<int, long> in_child_with_peak_memory(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return {-1, 0};
  if (child == 0) {
    int result = 99;
    try {
      result = body();
    } catch (...) {
    }
    ::_exit(result);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// Runs `body` in a child process and returns its result (-1 when the child did not end normally).
inline int in_child(const std::function<int()>& body) { return in_child_with_peak_memory(body).first; }

// `body` in a child that has given up every capability, so that file modes hold for it even
// when the tests run as root (whose CAP_DAC_OVERRIDE passes over them); 98 when it cannot.
inline int in_child_without_capabilities(const std::function<int()>& body) {
  return in_child([&body] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (::syscall(SYS_capset, &header, none) != 0) return 98;
    return body();
  });
}

// A child process that runs `set_up` and then stays until the object goes, so that what it set up
// (a lock it holds, a mount namespace of its own) lasts as long; `set_up`'s result reaches the test.
class ChildUntilGone {
 public:
  explicit ChildUntilGone(const std::function<int()>& set_up) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      const int result = set_up();
      (void)::write(ready[1], &result, sizeof result);
      char until = 0;
      (void)::read(hold[0], &until, 1);  // until the test lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    int result = 0;
    if (::read(ready[0], &result, sizeof result) == sizeof result) result_ = result;
    ::close(ready[0]);
  }
  ~ChildUntilGone() {
    if (hold_ >= 0) ::close(hold_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  ChildUntilGone(const ChildUntilGone&) = delete;
  ChildUntilGone& operator=(const ChildUntilGone&) = delete;
  pid_t pid() const { return pid_; }
  // None when the child never reported.
  std::optional<int> result() const { return result_; }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  std::optional<int> result_;
};

// The user the tests take as "another user" of the machine.
inline constexpr uid_t kOtherUser = 65534;

// Whether this process may become another user in a child (it runs as root).
inline bool can_be_another_user() { return ::geteuid() == 0; }

// The user the tests take as the planner where the planner must not be root, so that another
// user's files and processes are really out of its reach. No account of the system has it.
inline constexpr uid_t kPlannerUser = 61234;

// `body` in a child that runs as `user` (group the same number); 98 when it cannot become that user.
inline int in_child_as(uid_t user, const std::function<int()>& body) {
  return in_child([user, &body] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) return 98;
    return body();
  });
}

// `body` in a child that runs as kOtherUser; 98 when it cannot become that user.
inline int in_child_as_other_user(const std::function<int()>& body) { return in_child_as(kOtherUser, body); }

}  // namespace dv::test
