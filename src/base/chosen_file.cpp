#include "base/chosen_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

std::function<void(const fs::path&)>& after_open_hook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}

void after_open(const fs::path& path) {
  if (after_open_hook()) after_open_hook()(path);
}

}  // namespace

Result<FileDescriptor> open_chosen_file(const fs::path& path, int& error_number) {
  error_number = 0;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    error_number = errno;
    return fail(os_error_text(error_number));
  }
  if (!S_ISREG(info.st_mode)) return fail("Not a regular file.");
  // Reads of a regular file wait for the disk as usual.
  (void)::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  after_open(path);
  return file;
}

Result<FileDescriptor> create_new_file(const fs::path& path, int& error_number) {
  error_number = 0;
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    error_number = errno;
    return fail(os_error_text(error_number));
  }
  after_open(path);
  return file;
}

Result<std::string> read_whole_file(const FileDescriptor& file) {
  std::string content;
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    if (n == 0) return content;
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

Status write_and_sync(const FileDescriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(file.get()) != 0) return fail(os_error_text(errno));
  return {};
}

bool still_names(const fs::path& path, const FileDescriptor& file) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  const FileIdentity open = file.identity();
  return info.st_dev == open.device && info.st_ino == open.inode;
}

void set_after_open_hook_for_tests(std::function<void(const fs::path&)> hook) { after_open_hook() = std::move(hook); }

}  // namespace dv
