/*
 * Implements the descriptor owner's move, close and identity, and makes uniquely named files by
 * retrying random names with exclusive creation.
 */
#include "base/file_descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "base/os_error.hpp"

namespace dv {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // A self-move is skipped, since closing first would destroy the descriptor being taken.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileIdentity FileDescriptor::identity() const {
  struct stat info {};
  (void)::fstat(fd_, &info);
  return FileIdentity{info.st_dev, info.st_ino};
}

Result<NewFile> create_fresh_file(int folder, std::string_view prefix, std::string_view suffix, mode_t mode) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[17];
    // Each 64-bit draw becomes exactly 16 hex digits plus the terminator, filling the 17-byte
    // buffer; for example 0x1f prints as 000000000000001f.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    std::string name = std::string(prefix) + digits + std::string(suffix);
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (file.is_open()) return NewFile{std::move(file), std::move(name)};
    // Only a name clash retries; any other failure ends at once, and after 100 clashes the result
    // reports EEXIST.
    if (errno != EEXIST) return fail(os_error_text(errno));
  }
  return fail(os_error_text(EEXIST));
}

}  // namespace dv
