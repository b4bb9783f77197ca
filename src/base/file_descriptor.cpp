#include "base/file_descriptor.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace dv {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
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

}  // namespace dv
