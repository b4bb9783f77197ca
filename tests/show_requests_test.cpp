// A later start asks the running program to show its window: through a socket beside the lock
// file in the data folder, which every start of the user finds whatever its environment and which
// no other user can take or switch off; answered on a thread of its own, to this user's programs
// only; and a start that cannot get an answer never waits without bound, while one whose holder
// is closing waits for as long as the holder says so.
#include <fcntl.h>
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
#include <optional>
#include <thread>
#include <vector>

#include "base/second_start.hpp"
#include "base/show_requests.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dv::ShowAnswer;
using State = dv::InstanceLock::State;

namespace {

constexpr char kNeedsRoot[] = "the tests do not run as root here, so no child can become another user";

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

std::unique_ptr<dv::ShowRequestServer> serve(const dv::InstanceLock& lock, uid_t peer = ::getuid()) {
  auto server = dv::ShowRequestServer::start(lock, peer);
  EXPECT_TRUE(server.ok()) << server.error();
  return server ? std::move(*server) : nullptr;
}

sockaddr_un address_of(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A socket of this user at `path` that listens but never takes a connection.
int listen_without_accepting(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = address_of(path);
  ::unlink(path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  EXPECT_EQ(::listen(fd, 0), 0);
  return fd;
}

// A holder that is closing: it answers "closing" at `path` until told to stop answering.
class ClosingAnswers {
 public:
  explicit ClosingAnswers(const fs::path& path) : listener_(listen_without_accepting(path)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        (void)::send(client, "closing\n", 8, MSG_NOSIGNAL);
        ++answers_;
        ::close(client);
      }
    });
  }
  ~ClosingAnswers() { stop(); }
  ClosingAnswers(const ClosingAnswers&) = delete;
  ClosingAnswers& operator=(const ClosingAnswers&) = delete;
  int answers() const { return answers_; }
  // Stops answering: the socket is closed (its name stays, as when a program hangs).
  void stop() {
    if (stop_.exchange(true)) return;
    thread_.join();
    ::close(listener_);
  }

 private:
  int listener_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answers_{0};
  std::thread thread_;
};

// Every start of the user, with or without XDG_RUNTIME_DIR, meets the running program at the
// socket beside its lock file; a data folder whose path is longer than a socket address holds too.
TEST(ShowRequests, TheSocketIsBesideTheLockAndEveryStartFindsItWhateverItsEnvironment) {
  dv::test::TempDir tmp;
  const fs::path runtime_a = tmp.path() / "runtime-a";
  const fs::path runtime_b = tmp.path() / "runtime-b";
  for (const fs::path& runtime : {runtime_a, runtime_b}) {
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
  }
  const fs::path long_path = tmp.path() / std::string(120, 'x') / "Documents" / "Dovanta";
  for (const fs::path& data : {tmp.path() / "Documents" / "Dovanta", long_path}) {
    SCOPED_TRACE(data.string());
    const dv::InstanceLock holder(data);
    ASSERT_EQ(holder.state(), State::Held);
    std::unique_ptr<dv::ShowRequestServer> server;
    {
      const dv::test::ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_a.c_str());
      server = serve(holder);
      ASSERT_NE(server, nullptr);
    }
    const struct stat socket = [&] {
      struct stat info {};
      EXPECT_EQ(::lstat((data / dv::kShowSocketName).c_str(), &info), 0);
      return info;
    }();
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 0777, 0600u);
    for (const char* environment : {runtime_a.c_str(), runtime_b.c_str(), static_cast<const char*>(nullptr)}) {
      const dv::test::ScopedEnv runtime("XDG_RUNTIME_DIR", environment);
      const dv::InstanceLock later(data);
      ASSERT_EQ(later.state(), State::HeldElsewhere);
      EXPECT_EQ(dv::ask_to_show(dv::show_socket_path(later)), ShowAnswer::Shown)
          << "XDG_RUNTIME_DIR=" << (environment ? environment : "(unset)");
    }
    server.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / dv::kShowSocketName))) << "the socket file goes with the server";
  }
}

TEST(ShowRequests, ARequestIsShownAndOnceTheCloseHasBegunItIsAnsweredClosing) {
  dv::test::TempDir tmp;
  const dv::InstanceLock holder(tmp.path() / "Dovanta");
  const dv::InstanceLock later(tmp.path() / "Dovanta");
  const fs::path socket = dv::show_socket_path(later);
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Unreachable) << "nobody listens yet";
  auto server = serve(holder);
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
  EXPECT_EQ(dv::ask_to_show(socket), ShowAnswer::Unreachable);
}

// Whatever is left at the socket's name is moved out of the way, never followed: a socket of a
// program that ended goes; a folder, a file or a link is renamed beside it, whole; and the program
// is reached all the same.
TEST(ShowRequests, ALeftoverOfAnyKindAtTheNameIsMovedAsideAndNeverFollowed) {
  dv::test::TempDir tmp;
  const fs::path elsewhere = tmp.path() / "elsewhere";
  fs::create_directories(elsewhere);
  dv::test::write_file(elsewhere / "target", "kept");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> leave;
    fs::file_type moved;  // what is found beside the name afterwards (none for a socket)
  } cases[] = {
      {"a socket whose listener is gone", [](const fs::path& at) { ::close(listen_without_accepting(at)); },
       fs::file_type::none},
      {"a folder with a file in it",
       [](const fs::path& at) {
         fs::create_directories(at);
         dv::test::write_file(at / "inside", "x");
       },
       fs::file_type::directory},
      {"a plain file", [](const fs::path& at) { dv::test::write_file(at, "x"); }, fs::file_type::regular},
      {"a link to a file elsewhere", [&](const fs::path& at) { fs::create_symlink(elsewhere / "target", at); },
       fs::file_type::symlink},
      {"a dangling link", [&](const fs::path& at) { fs::create_symlink(elsewhere / "missing", at); },
       fs::file_type::symlink},
      {"a link to a folder elsewhere", [&](const fs::path& at) { fs::create_directory_symlink(elsewhere, at); },
       fs::file_type::symlink},
      {"a FIFO", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }, fs::file_type::fifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = tmp.path() / "data" / "Dovanta";
    fs::remove_all(data.parent_path());
    fs::create_directories(data);
    c.leave(data / dv::kShowSocketName);
    const dv::InstanceLock holder(data);
    auto server = serve(holder);
    ASSERT_NE(server, nullptr);
    const dv::InstanceLock later(data);
    EXPECT_EQ(dv::ask_to_show(dv::show_socket_path(later)), ShowAnswer::Shown);
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(std::string(dv::kShowSocketName) + ".", 0) == 0) beside.push_back(entry.path());
    }
    if (c.moved == fs::file_type::none) {
      EXPECT_TRUE(beside.empty());
    } else {
      ASSERT_EQ(beside.size(), 1u);
      EXPECT_EQ(fs::symlink_status(beside[0]).type(), c.moved);
      if (c.moved == fs::file_type::directory) {
        EXPECT_EQ(dv::test::read_file(beside[0] / "inside"), "x");
      }
    }
    EXPECT_EQ(dv::test::read_file(elsewhere / "target"), "kept");
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "missing"))) << "nothing was made where a link led";
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / dv::kShowSocketName)));
  }
}

// Clients that connect and go at once, by the hundred, neither stop the server nor end the process
// (no SIGPIPE), and the next real request is still answered.
TEST(ShowRequests, ClientsThatGoAtOnceDoNotStopTheServer) {
  dv::test::TempDir tmp;
  const dv::InstanceLock holder(tmp.path() / "Dovanta");
  auto server = serve(holder);
  ASSERT_NE(server, nullptr);
  std::atomic<int> shown{0};
  server->set_handler([&shown] { ++shown; });
  const sockaddr_un address = address_of(tmp.path() / "Dovanta" / dv::kShowSocketName);
  int connected = 0;
  for (int i = 0; i < 500; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) ++connected;
    ::close(fd);
  }
  EXPECT_GT(connected, 0);
  EXPECT_EQ(dv::ask_to_show(dv::show_socket_path(holder)), ShowAnswer::Shown);
  EXPECT_TRUE(await([&] { return shown.load() == connected + 1; })) << shown.load() << " of " << connected + 1;
}

// Only this user's programs are answered: another user (a real one where the tests may become it,
// else a peer check made to fail) gets no answer, nothing is shown, and another user can make no
// name in the data folder.
TEST(ShowRequests, AnotherUserIsNeitherAnsweredNorAbleToTakeTheName) {
  dv::test::TempDir tmp;
  std::atomic<int> shown{0};
  if (dv::test::can_be_another_user()) {
    ::chmod(tmp.path().c_str(), 0755);
    const fs::path data = tmp.path() / "Dovanta";
    const dv::InstanceLock holder(data);
    ::chmod(data.c_str(), 0755);
    auto server = serve(holder);
    ASSERT_NE(server, nullptr);
    server->set_handler([&shown] { ++shown; });
    // A socket anyone may connect to, so that the other user meets the peer check.
    ::chmod((data / dv::kShowSocketName).c_str(), 0777);
    const fs::path socket = data / dv::kShowSocketName;
    EXPECT_EQ(
        dv::test::in_child_as_other_user([&] { return dv::ask_to_show(socket) == ShowAnswer::Unreachable ? 0 : 1; }),
        0);
    const fs::path name = data / "taken-by-another-user";
    EXPECT_EQ(dv::test::in_child_as_other_user([&] {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                const sockaddr_un address = address_of(name);
                return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EACCES
                           ? 0
                           : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
  } else {
    std::printf("not root: another user is stood in for by a peer check made to fail\n");
  }
  const dv::InstanceLock holder(tmp.path() / "Foreign");
  auto refusing = serve(holder, ::getuid() + 1);
  ASSERT_NE(refusing, nullptr);
  refusing->set_handler([&shown] { ++shown; });
  EXPECT_EQ(dv::ask_to_show(dv::show_socket_path(holder)), ShowAnswer::Unreachable);
  EXPECT_EQ(shown.load(), 0);
}

// Another user who takes names in /tmp first (a folder open to all, a private folder of theirs, a
// link, a plain file, at the name a socket folder of the planner's would have there) does not
// switch off the planner's window requests: the planner's later start, without XDG_RUNTIME_DIR,
// still reaches the running program. A data folder that other users may change gets no socket.
TEST(ShowRequests, NamesAnotherUserTakesInTmpDoNotSwitchTheRequestsOff) {
  if (!dv::test::can_be_another_user()) GTEST_SKIP() << kNeedsRoot;
  // A planner of this test run's own, so that no other run meets the same names in /tmp.
  const uid_t planner = 60000 + static_cast<uid_t>(::getpid() % 5000);
  const fs::path taken = fs::path("/tmp") / ("dovanta-" + std::to_string(planner));
  const struct {
    const char* what;
    std::function<void()> take;
  } cases[] = {
      {"a folder open to all",
       [&] {
         ::mkdir(taken.c_str(), 0777);
         ::chmod(taken.c_str(), 0777);
       }},
      {"a private folder", [&] { ::mkdir(taken.c_str(), 0700); }},
      {"a link to a folder of theirs", [&] { ::symlink("/tmp", taken.c_str()); }},
      {"a plain file", [&] { ::close(::open(taken.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)); }},
  };
  dv::test::TempDir tmp;
  ::chmod(tmp.path().c_str(), 0755);
  const fs::path data = tmp.path() / "Documents" / "Dovanta";
  fs::create_directories(data);
  for (const fs::path& folder : {data.parent_path(), data}) {
    ASSERT_EQ(::chown(folder.c_str(), planner, planner), 0);
  }
  const dv::test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(taken);
    ASSERT_EQ(dv::test::in_child_as_other_user([&] {
                c.take();
                return fs::exists(fs::symlink_status(taken)) ? 0 : 1;
              }),
              0);
    const auto later_start_is_shown = [&] {
      const dv::InstanceLock holder(data);
      if (holder.state() != State::Held) return 2;
      auto server = dv::ShowRequestServer::start(holder);
      if (!server) return 3;
      const dv::InstanceLock later(data);
      return dv::ask_to_show(dv::show_socket_path(later)) == ShowAnswer::Shown ? 0 : 4;
    };
    EXPECT_EQ(dv::test::in_child_as(planner, later_start_is_shown), 0);
  }
  fs::remove_all(taken);

  // A data folder that other users may change gets no socket; one that only the user's private
  // group (as a umask of 002 gives it) may change is the user's alone.
  const struct {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool served;
  } folders[] = {
      {"open to all", planner, planner, 0777, false},
      {"open to a shared group", planner, dv::test::kOtherUser, 0775, false},
      {"open to the user's private group", 0, 0, 0775, true},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.what);
    ASSERT_EQ(::chown(data.c_str(), f.owner, f.group), 0);
    ASSERT_EQ(::chmod(data.c_str(), f.mode), 0);
    const auto served_as_expected = [&] {
      const dv::InstanceLock holder(data);
      auto server = dv::ShowRequestServer::start(holder);
      if (f.served) return server ? 0 : 1;
      return !server && server.error() == data.string() + " can be changed by other users" ? 0 : 2;
    };
    EXPECT_EQ(dv::test::in_child_as(f.owner, served_as_expected), 0);
  }
}

// A listener that takes no connection (a hung program, or one that took the name and never
// answers) costs a later start a short, bounded time, after which it gives up; so does a holder
// that has no socket at all.
TEST(SecondStart, AListenerThatNeverAnswersIsGivenUpOnInShortTime) {
  dv::test::TempDir tmp;
  dv::InstanceLock holder(tmp.path() / "Dovanta");
  dv::InstanceLock second(tmp.path() / "Dovanta");
  ASSERT_EQ(second.state(), State::HeldElsewhere);
  // Where the later start asks.
  const int squatter = listen_without_accepting(dv::show_socket_path(second));
  const dv::SecondStartLimits limits{
      .reach = 300ms, .closing_silence = 300ms, .pause = 10ms, .ask = {.connect = 200ms, .answer = 200ms}};
  auto settled = std::async(std::launch::async, [&] { return dv::settle_second_start(second, limits); });
  ASSERT_EQ(settled.wait_for(60s), std::future_status::ready) << "the second start waited without bound";
  EXPECT_EQ(settled.get(), dv::SecondStart::GiveUp);
  ::close(squatter);

  fs::remove(dv::show_socket_path(second));
  EXPECT_EQ(dv::settle_second_start(second, limits), dv::SecondStart::GiveUp);
}

// A holder that answers "closing" is waited for beyond the time a holder that cannot be reached
// gets; when it ends, the waiting start holds the lock and runs.
TEST(SecondStart, AClosingHolderIsWaitedForAndThenTheStartRuns) {
  dv::test::TempDir tmp;
  std::optional<dv::InstanceLock> holder(std::in_place, tmp.path() / "Dovanta");
  dv::InstanceLock second(tmp.path() / "Dovanta");
  ClosingAnswers closing(dv::show_socket_path(second));  // where the later start asks
  const dv::SecondStartLimits limits{.reach = 50ms, .closing_silence = 60s, .pause = 50ms, .ask = {}};
  auto settled = std::async(std::launch::async, [&] { return dv::settle_second_start(second, limits); });
  // Three answers take at least two pauses: longer than a holder that cannot be reached is tried.
  EXPECT_TRUE(await([&] { return closing.answers() >= 3; })) << "the start stopped asking";
  EXPECT_NE(settled.wait_for(0s), std::future_status::ready);
  holder.reset();
  ASSERT_EQ(settled.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(settled.get(), dv::SecondStart::RunsNow);
  EXPECT_EQ(second.state(), State::Held);
}

// A close may take longer than any fixed time: a start waits for as long as the holder answers
// that it is closing, and tells the caller once; only a holder that then stops answering, while
// it still holds the lock, is given up on; and the user may stop the wait.
TEST(SecondStart, AClosingHolderIsWaitedForAsLongAsItAnswersSoAndGivenUpOnlyOnceSilent) {
  const dv::SecondStartLimits limits{.reach = 300ms, .closing_silence = 300ms, .pause = 20ms, .ask = {}};
  {
    SCOPED_TRACE("a long close");
    dv::test::TempDir tmp;
    std::optional<dv::InstanceLock> holder(std::in_place, tmp.path() / "Dovanta");
    dv::InstanceLock second(tmp.path() / "Dovanta");
    ClosingAnswers closing(dv::show_socket_path(second));  // where the later start asks
    std::atomic<int> told{0};
    auto settled =
        std::async(std::launch::async, [&] { return dv::settle_second_start(second, limits, [&] { ++told; }); });
    // Answers over several times the silence bound (each ask is followed by a pause of 20 ms).
    EXPECT_TRUE(await([&] { return closing.answers() >= 60; })) << "the start stopped asking";
    EXPECT_NE(settled.wait_for(0s), std::future_status::ready)
        << "the start gave up on a holder that answers it is closing";
    closing.stop();
    holder.reset();
    ASSERT_EQ(settled.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(settled.get(), dv::SecondStart::RunsNow);
    EXPECT_EQ(told.load(), 1);
  }
  {
    SCOPED_TRACE("a holder that stops answering");
    dv::test::TempDir tmp;
    const dv::InstanceLock holder(tmp.path() / "Dovanta");
    dv::InstanceLock second(tmp.path() / "Dovanta");
    ClosingAnswers closing(dv::show_socket_path(second));  // where the later start asks
    auto settled = std::async(std::launch::async, [&] { return dv::settle_second_start(second, limits); });
    EXPECT_TRUE(await([&] { return closing.answers() >= 3; }));
    closing.stop();
    ASSERT_EQ(settled.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(settled.get(), dv::SecondStart::StoppedAnswering);
  }
  {
    SCOPED_TRACE("the user stops the wait");
    dv::test::TempDir tmp;
    const dv::InstanceLock holder(tmp.path() / "Dovanta");
    dv::InstanceLock second(tmp.path() / "Dovanta");
    ClosingAnswers closing(dv::show_socket_path(second));  // where the later start asks
    std::atomic<bool> cancelled{false};
    auto settled =
        std::async(std::launch::async, [&] { return dv::settle_second_start(second, limits, {}, &cancelled); });
    EXPECT_TRUE(await([&] { return closing.answers() >= 3; }));
    cancelled = true;
    ASSERT_EQ(settled.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(settled.get(), dv::SecondStart::Cancelled);
  }
}

}  // namespace
