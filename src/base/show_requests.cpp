#include "base/show_requests.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_descriptor.hpp"
#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kShown = "shown\n";
constexpr std::string_view kClosing = "closing\n";

// A real folder (not a link) of this user that no one else may enter or change.
Status check_private_folder(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return fail(folder.string() + ": " + os_error_text(errno));
  if (!S_ISDIR(info.st_mode)) return fail(folder.string() + " is not a folder");
  if (info.st_uid != ::getuid()) return fail(folder.string() + " belongs to another user");
  if ((info.st_mode & 077) != 0) return fail(folder.string() + " is open to other users");
  return {};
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

}  // namespace

Result<fs::path> private_socket_folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    if (check_private_folder(runtime)) return fs::path(runtime);
  }
  const fs::path ours = fs::path("/tmp") / ("dovanta-" + std::to_string(::getuid()));
  if (::mkdir(ours.c_str(), 0700) != 0 && errno != EEXIST) return fail(ours.string() + ": " + os_error_text(errno));
  if (Status checked = check_private_folder(ours); !checked) return fail(checked.error());
  return ours;
}

fs::path show_socket_path(const fs::path& folder, FileIdentity lock) {
  return folder / ("dovanta-show-" + std::to_string(lock.device) + "-" + std::to_string(lock.inode));
}

Result<std::unique_ptr<ShowRequestServer>> ShowRequestServer::start(const fs::path& socket_path, uid_t peer_uid) {
  const std::optional<sockaddr_un> address = address_of(socket_path);
  if (!address) return fail(socket_path.string() + ": the name is too long for a socket");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(os_error_text(errno));
  // Only the lock's holder gets here: a socket left at this name belongs to a program that ended.
  (void)::unlink(socket_path.c_str());
  int wake[2] = {-1, -1};
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 || ::listen(fd, 16) != 0 ||
      ::pipe2(wake, O_CLOEXEC) != 0) {
    const std::string error = socket_path.string() + ": " + os_error_text(errno);
    ::close(fd);
    return fail(error);
  }
  return std::unique_ptr<ShowRequestServer>(new ShowRequestServer(socket_path, fd, wake[0], wake[1], peer_uid));
}

ShowRequestServer::ShowRequestServer(fs::path socket_path, int listen_fd, int wake_read, int wake_write,
                                     uid_t peer_uid)
    : socket_path_(std::move(socket_path)),
      listen_fd_(listen_fd),
      wake_read_(wake_read),
      wake_write_(wake_write),
      peer_uid_(peer_uid),
      thread_([this] { serve(); }) {}

ShowRequestServer::~ShowRequestServer() {
  (void)::write(wake_write_, "x", 1);
  thread_.join();
  (void)::unlink(socket_path_.c_str());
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
