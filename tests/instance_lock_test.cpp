// One program per data folder: the lock file in the data folder, which the system drops with the
// process however it ends, whatever leads to the folder and whatever the folders around it allow.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "base/instance_lock.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using State = dv::InstanceLock::State;

namespace {

bool same_file(const std::optional<dv::FileIdentity>& a, const std::optional<dv::FileIdentity>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

constexpr char kNeedsRoot[] = "the tests do not run as root here, so no child can become another user";

// A process of `user` that opens `file` and holds an flock() on it until this object goes, as
// `flock -x file sleep` run by that user would.
class LockedElsewhere {
 public:
  LockedElsewhere(const fs::path& file, uid_t user)
      : child_([&] {
          if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) return 0;
          const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
          return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        }) {}
  bool locked() const { return child_.result() == 1; }

 private:
  dv::test::ChildUntilGone child_;
};

struct stat lstat_of(const fs::path& path) {
  struct stat info {};
  (void)::lstat(path.c_str(), &info);
  return info;
}

// A folder of the planner's (mode 0755, as a default umask makes it) inside a temporary folder
// that every user may enter.
fs::path planners_folder(const dv::test::TempDir& tmp, const std::string& name) {
  ::chmod(tmp.path().c_str(), 0755);
  const fs::path folder = tmp.path() / name;
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(::chown(folder.c_str(), dv::test::kPlannerUser, dv::test::kPlannerUser), 0);
  return folder;
}

TEST(InstanceLock, OneHolderAtATimeAndTheNextTakesItWhenTheFirstGoes) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Documents" / "Dovanta";
  std::optional<dv::InstanceLock> first(std::in_place, data);
  EXPECT_TRUE(fs::is_directory(data)) << "a missing folder is made";
  EXPECT_EQ(first->state(), State::Held);
  EXPECT_TRUE(first->data_folder_is_new());
  dv::InstanceLock second(data);
  EXPECT_EQ(second.state(), State::HeldElsewhere);
  EXPECT_TRUE(same_file(second.identity(), first->identity()));
  EXPECT_FALSE(second.data_folder_is_new()) << "only a holder knows";
  const dv::InstanceLock other_folder(tmp.path() / "Other");
  EXPECT_EQ(other_folder.state(), State::Held);

  EXPECT_EQ(second.try_again(), State::HeldElsewhere);
  first.reset();
  EXPECT_EQ(second.try_again(), State::Held) << "the waiting start takes the lock once its holder is gone";
  EXPECT_TRUE(second.data_folder_is_new()) << "nothing but the lock was ever put into the folder";
}

// The lock goes with the folder itself: two homes whose data folders lead to one shared folder,
// and every other spelling of it, meet at one lock.
TEST(InstanceLock, EveryWayToOneDataFolderMeetsAtOneLock) {
  dv::test::TempDir tmp;
  const fs::path shared = tmp.path() / "shared";
  fs::create_directories(shared);
  for (const char* home : {"home-a", "home-b"}) {
    fs::create_directories(tmp.path() / home / "Documents");
    fs::create_directory_symlink(shared, tmp.path() / home / "Documents" / "Dovanta");
  }
  const dv::InstanceLock holder(tmp.path() / "home-a" / "Documents" / "Dovanta");
  ASSERT_EQ(holder.state(), State::Held);
  for (const fs::path& way : {tmp.path() / "home-b" / "Documents" / "Dovanta", shared,
                              tmp.path() / "home-b" / "Documents" / "Dovanta" / ".",
                              tmp.path() / "home-a" / "Documents" / ".." / "Documents" / "Dovanta"}) {
    const dv::InstanceLock again(way);
    EXPECT_EQ(again.state(), State::HeldElsewhere) << way;
    EXPECT_TRUE(same_file(again.identity(), holder.identity())) << way;
  }
}

// A Documents folder that can be entered but not listed (mode 0311) does not keep the lock away.
TEST(InstanceLock, AFolderThatCanBeEnteredButNotListedStillGivesOneHolder) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "Documents";
  fs::create_directories(documents);
  for (const bool data_folder_exists : {false, true}) {
    SCOPED_TRACE(data_folder_exists ? "the data folder exists" : "no data folder yet");
    fs::remove_all(documents / "Dovanta");
    if (data_folder_exists) fs::create_directories(documents / "Dovanta");
    ASSERT_EQ(::chmod(documents.c_str(), 0311), 0);
    const int outcome = dv::test::in_child_without_capabilities([&] {
      if (::opendir(documents.c_str()) != nullptr) return 2;  // the mode would not hold here
      const dv::InstanceLock first(documents / "Dovanta");
      if (first.state() != State::Held) return 3;
      const dv::InstanceLock second(documents / "Dovanta");
      return second.state() == State::HeldElsewhere ? 0 : 4;
    });
    ::chmod(documents.c_str(), 0755);
    EXPECT_EQ(outcome, 0);
  }
}

// Where no lock can be had the lock says so, naming the folder, and never waits.
TEST(InstanceLock, WhereNoLockCanBeHadItSaysWhyAndNamesTheFolder) {
  dv::test::TempDir tmp;
  const fs::path plain = tmp.path() / "plain-file";
  dv::test::write_file(plain, "x");
  const fs::path fifo_folder = tmp.path() / "fifo" / "Dovanta";
  fs::create_directories(fifo_folder);
  ASSERT_EQ(::mkfifo((fifo_folder / dv::kLockFileName).c_str(), 0644), 0);
  const fs::path link_folder = tmp.path() / "link" / "Dovanta";
  fs::create_directories(link_folder);
  dv::test::write_file(tmp.path() / "elsewhere", "");
  fs::create_symlink(tmp.path() / "elsewhere", link_folder / dv::kLockFileName);
  const struct {
    fs::path data_folder;
    const char* why;
  } cases[] = {
      {plain / "Dovanta", "Not a directory (os error 20)"},
      {fifo_folder, "is not a plain file"},                            // a FIFO never holds the start
      {link_folder, "Too many levels of symbolic links (os error 40)"},  // a link is not followed
  };
  for (const auto& c : cases) {
    const dv::InstanceLock lock(c.data_folder);
    EXPECT_EQ(lock.state(), State::Unavailable) << c.data_folder;
    EXPECT_NE(lock.error().find("Dovanta cannot lock its data folder " + c.data_folder.string() + ": "),
              std::string::npos)
        << lock.error();
    EXPECT_NE(lock.error().find(c.why), std::string::npos) << lock.error();
    EXPECT_NE(lock.error().find("It does not open the schedule"), std::string::npos) << lock.error();
  }
  EXPECT_EQ(dv::test::read_file(tmp.path() / "elsewhere"), "");

  // A data folder where the lock file cannot be made.
  const fs::path closed = tmp.path() / "closed" / "Dovanta";
  fs::create_directories(closed);
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  const int outcome = dv::test::in_child_without_capabilities([&] {
    const dv::InstanceLock lock(closed);
    return lock.state() == State::Unavailable &&
                   lock.error().find(closed.string() + ": Permission denied (os error 13)") != std::string::npos
               ? 0
               : 1;
  });
  ::chmod(closed.c_str(), 0755);
  EXPECT_EQ(outcome, 0);
}

// A holder that is killed leaves no lock behind.
TEST(InstanceLock, AKilledHolderNeverBlocksTheNextStart) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Documents" / "Dovanta";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const dv::InstanceLock held(data);
    const char mark = held.state() == State::Held ? 'y' : 'n';
    (void)::write(ready[1], &mark, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(mark, 'y');
  EXPECT_EQ(dv::InstanceLock(data).state(), State::HeldElsewhere);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(dv::InstanceLock(data).state(), State::Held);
}

// Whether the legacy move may still fill the data folder: only when nothing but a lock was ever
// put there.
TEST(InstanceLock, TheDataFolderIsNewOnlyWhileNothingButTheLockWasPutThere) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  {
    const dv::InstanceLock made(data);
    EXPECT_TRUE(made.data_folder_is_new()) << "made by this start";
  }
  {
    const dv::InstanceLock left(data);
    EXPECT_TRUE(left.data_folder_is_new()) << "left by a start that got no further";
  }
  {
    // The socket of a start that was killed before it got further.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (data / dv::kShowSocketName).c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_TRUE(dv::InstanceLock(data).data_folder_is_new()) << "left with its socket by a start that got no further";
  }
  dv::test::write_file(data / "rostavo.sqlite", "");
  EXPECT_FALSE(dv::InstanceLock(data).data_folder_is_new()) << "the folder holds more than the lock";

  const fs::path existing = tmp.path() / "existing" / "Dovanta";
  fs::create_directories(existing);
  EXPECT_FALSE(dv::InstanceLock(existing).data_folder_is_new()) << "an empty folder that was there before";
}

// Whoever can open the lock file can lock it: the lock file is made for the planner alone, so
// another user of the machine can neither open it nor keep the planner's program from starting.
TEST(InstanceLock, NoOtherUserCanOpenTheLockFileOrKeepTheProgramFromStarting) {
  if (!dv::test::can_be_another_user()) GTEST_SKIP() << kNeedsRoot;
  dv::test::TempDir tmp;
  const fs::path data = planners_folder(tmp, "Documents") / "Dovanta";
  const fs::path file = data / dv::kLockFileName;
  const auto planner_holds_the_lock = [&] { return dv::InstanceLock(data).state() == State::Held ? 0 : 1; };
  EXPECT_EQ(dv::test::in_child_as(dv::test::kPlannerUser, planner_holds_the_lock), 0);
  const struct stat made = lstat_of(file);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  EXPECT_EQ(made.st_uid, dv::test::kPlannerUser);
  const auto opens = [&] { return ::open(file.c_str(), O_RDONLY) >= 0 || ::open(file.c_str(), O_WRONLY) >= 0 ? 1 : 0; };
  EXPECT_EQ(dv::test::in_child_as_other_user(opens), 0) << "another user opened the lock file";
  const LockedElsewhere other(file, dv::test::kOtherUser);
  EXPECT_FALSE(other.locked());
  EXPECT_EQ(dv::test::in_child_as(dv::test::kPlannerUser, planner_holds_the_lock), 0)
      << "the planner's next start did not get the lock";
}

// A lock file that another user could open (one an earlier version made with mode 0644, or one of
// another user's) is replaced by one of the planner's alone, as soon as no program of the planner
// holds it: a lock that another user took on it keeps nobody out, while the planner's own
// running program is still found.
TEST(InstanceLock, ALockFileOthersCouldOpenIsReplacedOnceNoProgramOfThePlannerHoldsIt) {
  if (!dv::test::can_be_another_user()) GTEST_SKIP() << kNeedsRoot;
  const uid_t planner = dv::test::kPlannerUser;
  const uid_t other = dv::test::kOtherUser;
  const struct {
    const char* what;
    uid_t owner;
    mode_t mode;
    std::optional<uid_t> held_by;
    State expected;
  } cases[] = {
      {"the planner's, open to others, locked by another user", planner, 0644, other, State::Held},
      {"the planner's, open to others, locked by nobody", planner, 0644, std::nullopt, State::Held},
      {"the planner's, open to others, locked by a program of the planner", planner, 0644, planner,
       State::HeldElsewhere},
      {"another user's, locked by that user", other, 0644, other, State::Held},
      {"another user's that the planner cannot open, locked by that user", other, 0600, other, State::Held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dv::test::TempDir tmp;
    const fs::path data = planners_folder(tmp, "Dovanta");
    const fs::path file = data / dv::kLockFileName;
    dv::test::write_file(file, "");
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const ino_t original = lstat_of(file).st_ino;
    // What the planner's start finds: 0 when it holds the lock on a new file of its own alone
    // (which a further start meets), or when it finds the lock held and the file left as it was.
    const auto planner_start = [&](State expected) {
      return dv::test::in_child_as(planner, [&] {
        const dv::InstanceLock lock(data);
        if (lock.state() != expected) return 10 + static_cast<int>(lock.state());
        const struct stat now = lstat_of(file);
        if (expected == State::HeldElsewhere) return now.st_ino == original ? 0 : 2;
        if (now.st_ino == original || (now.st_mode & 0777) != 0600 || now.st_uid != planner) return 3;
        if (!same_file(lock.identity(), dv::FileIdentity{now.st_dev, now.st_ino})) return 4;
        return dv::InstanceLock(data).state() == State::HeldElsewhere ? 0 : 5;
      });
    };
    {
      std::optional<LockedElsewhere> holder;
      if (c.held_by) {
        holder.emplace(file, *c.held_by);
        ASSERT_TRUE(holder->locked());
      }
      EXPECT_EQ(planner_start(c.expected), 0);
    }
    // Once the planner's own program has ended, its next start replaces the file as well.
    if (c.expected == State::HeldElsewhere) {
      EXPECT_EQ(planner_start(State::Held), 0);
    }
  }
}


// Starts released at one moment, each after a pause of its own of up to 0.4 ms (so that over many
// trials every step of one meets every step of another), running what a start runs: the
// constructor, then a retry 50 ms later while the lock is held elsewhere. No start lets go of what
// it holds before the trial ends, so two starts that report holding the lock held it at the same
// moment. Gives the number of holders, or -1 (with the reason) when a start could not report.
int holders_when_started_together(const fs::path& data, int starts, std::mt19937& random, std::string& why) {
  int go[2], report[2];
  if (::pipe(go) != 0 || ::pipe(report) != 0) {
    why = "no pipe";
    return -1;
  }
  std::vector<pid_t> children;
  for (int i = 0; i < starts; ++i) {
    const auto pause = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random));
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(go[1]);
      ::close(report[0]);
      char byte;
      (void)::read(go[0], &byte, 1);  // the end of the pipe releases every start at once
      std::this_thread::sleep_for(pause);
      dv::InstanceLock lock(data);
      if (lock.state() == State::HeldElsewhere) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a start's own pace
        lock.try_again();
      }
      const char mark = lock.state() == State::Held ? 'H' : lock.state() == State::HeldElsewhere ? 'E' : 'U';
      (void)::write(report[1], &mark, 1);
      for (;;) ::pause();  // holds what it has until the trial ends
    }
    if (child > 0) children.push_back(child);
  }
  ::close(go[0]);
  ::close(report[1]);
  ::close(go[1]);
  int holders = 0;
  std::string marks;
  while (marks.size() < children.size()) {
    pollfd ready{report[0], POLLIN, 0};
    char mark = 0;
    if (::poll(&ready, 1, 60'000) != 1 || ::read(report[0], &mark, 1) != 1) break;
    marks.push_back(mark);
    holders += mark == 'H';
  }
  ::close(report[0]);
  for (const pid_t child : children) ::kill(child, SIGKILL);
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
  if (static_cast<int>(marks.size()) != starts || marks.find('U') != std::string::npos) {
    why = "of " + std::to_string(starts) + " starts, " + std::to_string(children.size()) + " began and reported \"" +
          marks + "\" within a minute (H held, E held elsewhere, U no lock)";
    return -1;
  }
  return holders;
}

// Exactly one of several starts at one moment holds the lock, however their steps interleave, also
// while a lock file that others could open (as an earlier version left it) is replaced.
TEST(InstanceLock, StartsAtOneMomentGiveExactlyOneHolder) {
  const struct {
    const char* what;
    std::optional<mode_t> lock_file;
    bool held_by_another_user;
    int trials;
  } cases[] = {
      {"a lock file as an earlier version left it", 0644, false, 150},
      {"a lock file as an earlier version left it, locked by another user", 0644, true, 30},
      {"a lock file of the user's alone", 0600, false, 30},
      {"no lock file yet", std::nullopt, false, 30},
  };
  constexpr int kStarts = 3;
  std::mt19937 random(20261216);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.held_by_another_user && !dv::test::can_be_another_user()) {
      std::printf("not run: %s (%s)\n", c.what, kNeedsRoot);
      continue;
    }
    std::map<int, int> trials_by_holders;
    for (int trial = 0; trial < c.trials; ++trial) {
      dv::test::TempDir tmp;
      const fs::path data = tmp.path() / "Dovanta";
      const fs::path file = data / dv::kLockFileName;
      fs::create_directories(data);
      ::chmod(tmp.path().c_str(), 0755);  // another user may reach the lock file
      if (c.lock_file) {
        dv::test::write_file(file, "");
        ASSERT_EQ(::chmod(file.c_str(), *c.lock_file), 0);
      }
      std::optional<LockedElsewhere> other;
      if (c.held_by_another_user) {
        other.emplace(file, dv::test::kOtherUser);
        ASSERT_TRUE(other->locked());
      }
      std::string why;
      const int holders = holders_when_started_together(data, kStarts, random, why);
      ASSERT_GE(holders, 0) << "trial " << trial << ": " << why;
      ++trials_by_holders[holders];
    }
    std::string outcome;
    for (const auto& [holders, trials] : trials_by_holders) {
      outcome += " " + std::to_string(trials) + " with " + std::to_string(holders) + " holders;";
    }
    EXPECT_EQ(trials_by_holders[1], c.trials) << "of " << c.trials << " trials:" << outcome;
  }
}

}  // namespace
