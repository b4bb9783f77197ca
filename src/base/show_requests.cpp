#include "base/show_requests.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kShown = "shown\n";
constexpr std::string_view kClosing = "closing\n";

const std::string kSocketName(kShowSocketName);

// Whether `group` is this user's private group (named as the user, nobody else listed in it), as
// the umask 002 of such systems gives every new folder write access for it.
bool is_private_group_of_this_user(gid_t group) {
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* user_found = nullptr;
  if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size() / 2, &user_found) != 0 || user_found == nullptr) {
    return false;
  }
  ::group entry{};
  ::group* found = nullptr;
  char* rest = buffer.data() + buffer.size() / 2;
  if (::getgrgid_r(group, &entry, rest, buffer.size() / 2, &found) != 0 || found == nullptr) return false;
  if (group != user.pw_gid || std::strcmp(entry.gr_name, user.pw_name) != 0) return false;
  for (char** member = entry.gr_mem; *member != nullptr; ++member) {
    if (std::strcmp(*member, user.pw_name) != 0) return false;
  }
  return true;
}

// Where the socket's name can be made: a folder of this user that no other user may change.
Status check_private_folder(int folder, const fs::path& shown_as) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return fail(shown_as.string() + ": " + os_error_text(errno));
  if (info.st_uid != ::geteuid()) return fail(shown_as.string() + " belongs to another user");
  const bool others_may_write =
      (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && !is_private_group_of_this_user(info.st_gid));
  if (others_may_write) return fail(shown_as.string() + " can be changed by other users");
  return {};
}

// Clears the socket's name: a socket there is a program's that ended (only the lock's holder
// gets here) and goes; anything else is renamed beside it, so nothing of it is followed or lost.
Status clear_socket_name(int folder, const fs::path& shown_as) {
  struct stat info {};
  if (::fstatat(folder, kSocketName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Status{} : fail(shown_as.string() + ": " + os_error_text(errno));
  }
  if (S_ISSOCK(info.st_mode)) {
    if (::unlinkat(folder, kSocketName.c_str(), 0) == 0 || errno == ENOENT) return {};
    return fail(shown_as.string() + ": " + os_error_text(errno));
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".leftover-%08x", static_cast<unsigned>(random()));
    const std::string aside = kSocketName + suffix;
    if (::renameat2(folder, kSocketName.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0 || errno == ENOENT) {
      return {};
    }
    if (errno != EEXIST) break;
  }
  return fail(shown_as.string() + " is in the way and cannot be moved: " + os_error_text(errno));
}

std::optional<sockaddr_un> address_of(const fs::path& socket_path) {
  const std::string& text = socket_path.native();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (text.empty() || text.size() + 1 > sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

uid_t peer_uid_of(int fd, bool& known) {
  ucred peer{};
  socklen_t size = sizeof peer;
  known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  return peer.uid;
}

// The socket's name in the folder open as `folder`, as an address that leads there through the
// descriptor: short whatever the folder's own path, and never the name of another folder.
fs::path socket_through(int folder) { return fs::path("/proc/self/fd") / std::to_string(folder) / kSocketName; }

}  // namespace

fs::path show_socket_path(const InstanceLock& lock) { return socket_through(lock.folder()); }

Result<std::unique_ptr<ShowRequestServer>> ShowRequestServer::start(const InstanceLock& lock, uid_t peer_uid) {
  const fs::path shown_as = lock.data_folder() / kSocketName;
  FileDescriptor folder(::fcntl(lock.folder(), F_DUPFD_CLOEXEC, 0));
  if (!folder.is_open()) return fail(shown_as.string() + ": " + os_error_text(errno));
  if (Status checked = check_private_folder(folder.get(), lock.data_folder()); !checked) return fail(checked.error());
  const std::optional<sockaddr_un> address = address_of(socket_through(folder.get()));
  if (!address) return fail(shown_as.string() + ": the name is too long for a socket");
  FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener.is_open()) return fail(os_error_text(errno));
  // Someone of this user could put something at the name again in between: a few tries.
  int bound = -1;
  for (int attempt = 0; attempt < 3 && bound != 0; ++attempt) {
    if (Status cleared = clear_socket_name(folder.get(), shown_as); !cleared) return fail(cleared.error());
    bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    if (bound != 0 && errno != EADDRINUSE) break;
  }
  int wake[2] = {-1, -1};
  if (bound != 0 || ::listen(listener.get(), 16) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
    const std::string error = shown_as.string() + ": " + os_error_text(errno);
    if (bound == 0) (void)::unlinkat(folder.get(), kSocketName.c_str(), 0);
    return fail(error);
  }
  // The folder keeps other users from the name; the socket itself is this user's alone as well.
  (void)::fchmodat(folder.get(), kSocketName.c_str(), 0600, 0);
  return std::unique_ptr<ShowRequestServer>(
      new ShowRequestServer(std::move(folder), listener.release(), wake[0], wake[1], peer_uid));
}

ShowRequestServer::ShowRequestServer(FileDescriptor folder, int listen_fd, int wake_read, int wake_write,
                                     uid_t peer_uid)
    : folder_(std::move(folder)),
      listen_fd_(listen_fd),
      wake_read_(wake_read),
      wake_write_(wake_write),
      peer_uid_(peer_uid),
      thread_([this] { serve(); }) {}

ShowRequestServer::~ShowRequestServer() {
  (void)::write(wake_write_, "x", 1);
  thread_.join();
  (void)::unlinkat(folder_.get(), kSocketName.c_str(), 0);
  ::close(listen_fd_);
  ::close(wake_read_);
  ::close(wake_write_);
}

void ShowRequestServer::set_handler(std::function<void()> on_show) {
  std::lock_guard lock(handler_mutex_);
  on_show_ = std::move(on_show);
}

void ShowRequestServer::serve() {
  pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    for (;;) {
      const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) {
        // Out of descriptors, say: wait a little rather than spin on the one still waiting.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) ::usleep(10000);
        break;  // none left waiting (or one that gave up before it was taken)
      }
      answer(client);
      ::close(client);
    }
  }
}

// One request: nothing is read from the client and the answer never waits for it, so each costs
// the same short time whatever the client does.
void ShowRequestServer::answer(int client) {
  bool known = false;
  if (peer_uid_of(client, known) != peer_uid_ || !known) return;
  const bool closing = closing_.load();
  if (!closing) {
    // Handed on before the answer, so that "shown" means the window has been asked for.
    std::lock_guard lock(handler_mutex_);
    if (on_show_) on_show_();
  }
  const std::string_view line = closing ? kClosing : kShown;
  (void)::send(client, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

ShowAnswer ask_to_show(const fs::path& socket_path, ShowAskLimits limits) {
  const std::optional<sockaddr_un> address = address_of(socket_path);
  if (!address) return ShowAnswer::Unreachable;
  const FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!client.is_open()) return ShowAnswer::Unreachable;
  const int fd = client.get();

  // A full queue refuses at once (EAGAIN) instead of blocking; it is tried again until the limit.
  const Clock::time_point connect_deadline = Clock::now() + limits.connect;
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    if (errno != EAGAIN && errno != EINTR) return ShowAnswer::Unreachable;
    if (Clock::now() >= connect_deadline) return ShowAnswer::Unreachable;
    ::usleep(10000);
  }
  bool known = false;
  if (peer_uid_of(fd, known) != ::getuid() || !known) return ShowAnswer::Unreachable;

  std::string reply;
  const Clock::time_point answer_deadline = Clock::now() + limits.answer;
  while (reply.size() < kClosing.size() && reply.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(answer_deadline - Clock::now());
    if (left.count() <= 0) return ShowAnswer::Unreachable;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ShowAnswer::Unreachable;
    char buffer[16];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return ShowAnswer::Unreachable;  // closed without an answer
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  if (reply == kShown) return ShowAnswer::Shown;
  if (reply == kClosing) return ShowAnswer::Closing;
  return ShowAnswer::Unreachable;
}

}  // namespace dv
