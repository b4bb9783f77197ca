// A later start asks the running program to show its window: through a socket file in a folder
// only this user may enter, answered on a thread of its own, to this user's programs only; and a
// start that cannot get an answer, or whose holder is closing, never waits without bound.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "base/second_start.hpp"
#include "base/show_requests.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dv::ShowAnswer;

namespace {

// Waits for `done` (an await with a generous bound, never a fixed pause).
template <class Condition>
bool await(Condition done, std::chrono::milliseconds bound = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::unique_ptr<dv::ShowRequestServer> serve(const fs::path& socket, uid_t peer = ::getuid()) {
  auto server = dv::ShowRequestServer::start(socket, peer);
  EXPECT_TRUE(server.ok()) << server.error();
  return server ? std::move(*server) : nullptr;
}

// A socket of this user at `path` that listens but never takes a connection.
int listen_without_accepting(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  EXPECT_EQ(::listen(fd, 0), 0);
  return fd;
}

TEST(ShowRequests, TheSocketFolderIsTheUsersRuntimeFolderOnlyWhenNoOneElseMayEnterIt) {
  dv::test::TempDir tmp;
  const fs::path ours = fs::path("/tmp") / ("dovanta-" + std::to_string(::getuid()));
  const fs::path private_folder = tmp.path() / "runtime";
  fs::create_directories(private_folder);
  ::chmod(private_folder.c_str(), 0700);
  const fs::path open_folder = tmp.path() / "open";
  fs::create_directories(open_folder);
  ::chmod(open_folder.c_str(), 0755);
  fs::create_directory_symlink(private_folder, tmp.path() / "link");
  const fs::path someone_elses = tmp.path() / "someone-elses";
  fs::create_directories(someone_elses);
  ::chmod(someone_elses.c_str(), 0700);
  const bool chowned = ::chown(someone_elses.c_str(), dv::test::kOtherUser, dv::test::kOtherUser) == 0;
  const std::string link = (tmp.path() / "link").string();
  const std::string missing = (tmp.path() / "missing").string();

  const struct {
    const char* runtime;
    fs::path expected;
  } cases[] = {
      {private_folder.c_str(), private_folder},
      {nullptr, ours},
      {"", ours},
      {"relative/runtime", ours},
      {open_folder.c_str(), ours},
      {link.c_str(), ours},
      {missing.c_str(), ours},
      {chowned ? someone_elses.c_str() : open_folder.c_str(), ours},
  };
  for (const auto& c : cases) {
    const dv::test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    const dv::Result<fs::path> folder = dv::private_socket_folder();
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(*folder, c.expected) << (c.runtime ? c.runtime : "(unset)");
  }
  struct stat info {};
  ASSERT_EQ(::lstat(ours.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
}

TEST(ShowRequests, ARequestIsShownAndOnceTheCloseHasBegunItIsAnsweredClosing) {
  dv::test::TempDir tmp;
  const fs::path socket = tmp.path() / "show";
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Unreachable) << "nobody listens yet";
  auto server = serve(socket);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Shown) << "before a handler is set the request still counts";
  std::atomic<int> shown{0};
  server->set_handler([&shown] { ++shown; });
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Shown);
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Shown);
  EXPECT_EQ(shown.load(), 2);
  server->begin_close();
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Closing);
  EXPECT_EQ(shown.load(), 2) << "a closing program shows nothing";
  server.reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the socket file goes with the server";
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Unreachable);
}

// A socket file left by a program that ended is replaced; clients that connect and go at once, by
// the hundred, neither stop the server nor end the process (no SIGPIPE), and the next real request
// is still answered.
TEST(ShowRequests, LeftoversAndClientsThatGoAtOnceDoNotStopTheServer) {
  dv::test::TempDir tmp;
  const fs::path socket = tmp.path() / "show";
  ::close(listen_without_accepting(socket));  // a socket file whose listener is gone
  auto server = serve(socket);
  ASSERT_NE(server, nullptr);
  std::atomic<int> shown{0};
  server->set_handler([&shown] { ++shown; });
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  int connected = 0;
  for (int i = 0; i < 500; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) ++connected;
    ::close(fd);
  }
  EXPECT_GT(connected, 0);
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Shown);
  EXPECT_TRUE(await([&] { return shown.load() == connected + 1; })) << shown.load() << " of " << connected + 1;
}

// Only this user's programs are answered: another user (a real one where the tests may become it,
// else a peer check made to fail) gets no answer, nothing is shown, and the socket's folder keeps
// another user from taking the socket's name first.
TEST(ShowRequests, AnotherUserIsNeitherAnsweredNorAbleToTakeTheName) {
  dv::test::TempDir tmp;
  std::atomic<int> shown{0};
  if (dv::test::can_be_another_user()) {
    // A folder anyone may enter, so that the other user reaches the server and meets its peer check.
    ::chmod(tmp.path().c_str(), 0777);
    const fs::path socket = tmp.path() / "show";
    auto server = serve(socket);
    ASSERT_NE(server, nullptr);
    server->set_handler([&shown] { ++shown; });
    ::chmod(socket.c_str(), 0777);
    EXPECT_EQ(dv::test::in_child_as_other_user([&] { return dv::ask_to_show(socket) == ShowAnswer::Unreachable ? 0 : 1; }), 0);

    const dv::Result<fs::path> ours = dv::private_socket_folder();
    ASSERT_TRUE(ours.ok()) << ours.error();
    const fs::path name = *ours / ("dovanta-test-squat-" + std::to_string(::getpid()));
    EXPECT_EQ(dv::test::in_child_as_other_user([&] {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
                return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EACCES
                           ? 0
                           : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
  } else {
    std::printf("not root: another user is stood in for by a peer check made to fail\n");
  }
  const fs::path socket = tmp.path() / "show-foreign";
  auto refusing = serve(socket, ::getuid() + 1);
  ASSERT_NE(refusing, nullptr);
  refusing->set_handler([&shown] { ++shown; });
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Unreachable);
  EXPECT_EQ(shown.load(), 0);
}

// A listener that takes no connection (a hung program, or one that took the name and never
// answers) costs a later start a short, bounded time, after which it gives up.
TEST(SecondStart, AListenerThatNeverAnswersIsGivenUpOnInShortTime) {
  dv::test::TempDir tmp;
  dv::InstanceLock holder(tmp.path() / "Dovanta");
  dv::InstanceLock second(tmp.path() / "Dovanta");
  ASSERT_EQ(second.state(), dv::InstanceLock::State::HeldElsewhere);
  const fs::path socket = tmp.path() / "show";
  const int squatter = listen_without_accepting(socket);
  const dv::SecondStartLimits limits{.reach = 300ms, .closing = 300ms, .pause = 10ms, .ask = {.connect = 200ms, .answer = 200ms}};
  auto settled = std::async(std::launch::async, [&] { return dv::settle_second_start(second, socket, limits); });
  ASSERT_EQ(settled.wait_for(60s), std::future_status::ready) << "the second start waited without bound";
  EXPECT_EQ(settled.get(), dv::SecondStart::GiveUp);
  ::close(squatter);

  // Without any socket to ask, the same.
  EXPECT_EQ(dv::settle_second_start(second, std::nullopt, limits), dv::SecondStart::GiveUp);
}

// A holder that answers "closing" is waited for beyond the time a holder that cannot be reached
// gets; when it ends, the waiting start holds the lock and runs.
TEST(SecondStart, AClosingHolderIsWaitedForAndThenTheStartRuns) {
  dv::test::TempDir tmp;
  std::optional<dv::InstanceLock> holder(std::in_place, tmp.path() / "Dovanta");
  dv::InstanceLock second(tmp.path() / "Dovanta");
  // The closing holder's answers, counted.
  const fs::path socket = tmp.path() / "show";
  const int listener = listen_without_accepting(socket);
  std::atomic<int> closing_answers{0};
  std::atomic<bool> stop{false};
  std::thread answering([&] {
    while (!stop) {
      pollfd ready{listener, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int client = ::accept(listener, nullptr, nullptr);
      if (client < 0) continue;
      (void)::send(client, "closing\n", 8, MSG_NOSIGNAL);
      ++closing_answers;
      ::close(client);
    }
  });
  const dv::SecondStartLimits limits{.reach = 50ms, .closing = 60s, .pause = 50ms, .ask = {}};
  auto settled = std::async(std::launch::async, [&] { return dv::settle_second_start(second, socket, limits); });
  // Three answers take at least two pauses: longer than a holder that cannot be reached is tried.
  EXPECT_TRUE(await([&] { return closing_answers.load() >= 3; })) << "the start stopped asking";
  EXPECT_NE(settled.wait_for(0s), std::future_status::ready);
  holder.reset();
  ASSERT_EQ(settled.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(settled.get(), dv::SecondStart::RunsNow);
  EXPECT_EQ(second.state(), dv::InstanceLock::State::Held);
  stop = true;
  answering.join();
  ::close(listener);
}

}  // namespace
