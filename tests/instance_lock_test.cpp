// One program per data folder: the lock of the folder that holds it, which the system drops with
// the process however it ends, and the request to show the running program's window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "base/instance_lock.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

TEST(InstanceLock, OneHolderAtATimeAndTheNextTakesItWhenTheFirstGoes) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "Documents";
  std::optional<dv::InstanceLock> first(std::in_place, documents);
  EXPECT_TRUE(fs::is_directory(documents)) << "a missing folder is made";
  EXPECT_FALSE(first->held_elsewhere());
  EXPECT_GE(first->request_socket(), 0);
  {
    const dv::InstanceLock second(documents);
    EXPECT_TRUE(second.held_elsewhere());
    EXPECT_EQ(second.request_socket(), -1);
    const dv::InstanceLock other_folder(tmp.path() / "Other");
    EXPECT_FALSE(other_folder.held_elsewhere());
  }
  first.reset();
  const dv::InstanceLock next(documents);
  EXPECT_FALSE(next.held_elsewhere());
}

TEST(InstanceLock, ALaterStartReachesTheHolderThroughAnySpellingOfTheFolder) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "Documents";
  EXPECT_FALSE(dv::ask_running_program_to_show(documents)) << "nobody holds it yet";
  const dv::InstanceLock holder(documents);
  fs::create_directory_symlink(documents, tmp.path() / "link");
  for (const fs::path& spelling : {documents, tmp.path() / "link", tmp.path() / "link" / "."}) {
    EXPECT_TRUE(dv::ask_running_program_to_show(spelling)) << spelling;
    EXPECT_TRUE(dv::accept_show_request(holder.request_socket())) << spelling;
  }
  EXPECT_FALSE(dv::accept_show_request(holder.request_socket())) << "no request is waiting";
}

// The holder takes a request as soon as it is connected and closes it without reading; a later
// start that writes its line after that close must not be ended by SIGPIPE, and has still asked.
TEST(InstanceLock, ARequestClosedByTheHolderBeforeItsLineStillCounts) {
  // Earlier tests leave threads behind; a forked child of a threaded process cannot start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The folder is removed before exit: std::exit skips this block's destructors.
        const bool all_asked = [] {
          dv::test::TempDir tmp;
          const fs::path documents = tmp.path() / "Documents";
          const dv::InstanceLock holder(documents);
          std::atomic<bool> done{false};
          std::thread taker([&] {
            while (!done) dv::accept_show_request(holder.request_socket());
          });
          bool asked = true;
          for (int i = 0; i < 2000; ++i) asked = dv::ask_running_program_to_show(documents) && asked;
          done = true;
          taker.join();
          return asked;
        }();
        std::exit(all_asked ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// A holder that is killed leaves no lock behind.
TEST(InstanceLock, AKilledHolderNeverBlocksTheNextStart) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "Documents";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const dv::InstanceLock held(documents);
    const char mark = held.held_elsewhere() ? 'n' : 'y';
    (void)::write(ready[1], &mark, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(mark, 'y');
  EXPECT_TRUE(dv::InstanceLock(documents).held_elsewhere());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const dv::InstanceLock next(documents);
  EXPECT_FALSE(next.held_elsewhere());
  EXPECT_GE(next.request_socket(), 0) << "the killed holder's socket name is free again";
}

}  // namespace
