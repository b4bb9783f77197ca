#include "base/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

namespace dv {

namespace {

// An abstract socket name (no file anywhere) of this user and this very folder, so that two
// spellings of one folder meet and other users' programs never do.
std::optional<sockaddr_un> request_address(const struct stat& folder) {
  const std::string name = "dovanta-show/" + std::to_string(::getuid()) + "/" + std::to_string(folder.st_dev) + "/" +
                           std::to_string(folder.st_ino);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] stays 0: abstract
  return address;
}

socklen_t address_length(const sockaddr_un& address) {
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(address.sun_path + 1));
}

bool same_user(int connected_fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(connected_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

InstanceLock::InstanceLock(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return;
  int locked;
  do {
    locked = ::flock(folder_fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    held_elsewhere_ = errno == EWOULDBLOCK;
    ::close(folder_fd_);
    folder_fd_ = -1;
    return;
  }
  struct stat info {};
  if (::fstat(folder_fd_, &info) != 0) return;
  const std::optional<sockaddr_un> address = request_address(info);
  if (!address) return;
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return;
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&*address), address_length(*address)) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
  }
}

InstanceLock::~InstanceLock() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);  // closing the last descriptor drops the lock
}

bool ask_running_program_to_show(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  const std::optional<sockaddr_un> address = request_address(info);
  if (!address) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The holder counts the connection itself as the request and may close it before reading; the
  // line is sent without SIGPIPE, and its failure after such a close does not undo the request.
  const bool asked = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), address_length(*address)) == 0 &&
                     same_user(fd);
  if (asked) (void)::send(fd, "show\n", 5, MSG_NOSIGNAL);
  ::close(fd);
  return asked;
}

bool accept_show_request(int listen_fd) {
  const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  const bool ours = same_user(fd);
  ::close(fd);
  return ours;
}

}  // namespace dv
