// Who holds a lock, as the system lists it: a later start whose data folder is locked by something
// that does not answer tells the user what that is, and says "already running" only of this program.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "base/lock_holder.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

dv::FileIdentity identity_of(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return {info.st_dev, info.st_ino};
}

// `flock -x file sleep 600`, run as `user` when given, in a process group of its own; ended (with
// its sleep) with the object.
class FlockCommand {
 public:
  FlockCommand(const fs::path& file, std::optional<uid_t> user) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(98);
      ::execlp("flock", "flock", "-x", file.c_str(), "sleep", "600", static_cast<char*>(nullptr));
      ::_exit(97);
    }
  }
  ~FlockCommand() {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  FlockCommand(const FlockCommand&) = delete;
  FlockCommand& operator=(const FlockCommand&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

std::optional<dv::LockHolder> await_holder(dv::FileIdentity lock) {
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
    if (auto holder = dv::find_lock_holder(lock)) return holder;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// Whether the lock is free again: a killed holder's child (flock's sleep) may keep it a moment after
// flock itself has been reaped, and the system still lists it under flock's number until then.
bool await_free(const fs::path& file) {
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
    if (!dv::find_lock_holder(identity_of(file))) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(LockHolder, AProgramThatIsNotDovantaIsNamedWithItsProcessAndUser) {
  dv::test::TempDir tmp;
  ::chmod(tmp.path().c_str(), 0755);
  const fs::path data = tmp.path() / "Dovanta";
  const fs::path file = data / ".dovanta-lock";
  fs::create_directories(data);
  dv::test::write_file(file, "");
  ::chmod(file.c_str(), 0644);
  EXPECT_FALSE(dv::find_lock_holder(identity_of(file))) << "nobody holds it yet";

  struct Case {
    const char* what;
    std::optional<uid_t> user;
    const char* says;
  };
  std::vector<Case> cases{{"this user's flock", std::nullopt, "(process "}};
  if (dv::test::can_be_another_user()) {
    cases.push_back({"another user's flock", dv::test::kOtherUser, ", run by another user of this computer, nobody."});
  } else {
    std::printf("not root: no other user's process is tried\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(await_free(file)) << "the previous case's lock is gone";
    const FlockCommand flock(file, c.user);
    const std::optional<dv::LockHolder> holder = await_holder(identity_of(file));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, flock.pid());
    EXPECT_EQ(holder->name, "flock");
    EXPECT_EQ(holder->uid, c.user.value_or(::geteuid()));
    EXPECT_FALSE(holder->this_program);
    const std::string message = dv::lock_held_message(data, holder);
    EXPECT_EQ(message.find("Dovanta cannot start: another program, not Dovanta, holds the lock on its data folder " +
                           data.string() + ": flock (process " + std::to_string(flock.pid()) + ")"),
              0u)
        << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find("running"), std::string::npos) << message;
  }

  // Without a holder the system shows, the message still does not say that Dovanta runs.
  const std::string unknown = dv::lock_held_message(data, std::nullopt);
  EXPECT_EQ(unknown.find("Dovanta cannot start: a program that does not answer as Dovanta does holds the lock"), 0u)
      << unknown;
  EXPECT_EQ(unknown.find("running"), std::string::npos) << unknown;
}

// A holder that runs the same executable is this program (a start that then gets no answer from
// it may say that Dovanta is already running).
TEST(LockHolder, AHolderRunningThisExecutableIsThisProgram) {
  dv::test::TempDir tmp;
  const fs::path file = tmp.path() / ".dovanta-lock";
  dv::test::write_file(file, "");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    (void)::flock(fd, LOCK_EX);
    (void)::write(ready[1], "y", 1);
    for (;;) ::pause();
  }
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  const std::optional<dv::LockHolder> holder = dv::find_lock_holder(identity_of(file));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->pid, child);
  EXPECT_TRUE(holder->this_program);
}

}  // namespace
