// One program per data folder: the lock file in the data folder, which the system drops with the
// process however it ends, whatever leads to the folder and whatever the folders around it allow.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "base/instance_lock.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using State = dv::InstanceLock::State;

namespace {

bool same_file(const std::optional<dv::FileIdentity>& a, const std::optional<dv::FileIdentity>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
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
  dv::test::write_file(data / "rostavo.sqlite", "");
  EXPECT_FALSE(dv::InstanceLock(data).data_folder_is_new()) << "the folder holds more than the lock";

  const fs::path existing = tmp.path() / "existing" / "Dovanta";
  fs::create_directories(existing);
  EXPECT_FALSE(dv::InstanceLock(existing).data_folder_is_new()) << "an empty folder that was there before";
}

}  // namespace
