/*
 * Both syncs open the path read-only, fsync that descriptor and close it, returning the errno of
 * the failing step as a generic error code.
 */
#include "base/file_sync.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dv {

namespace {

std::error_code sync_path(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code result;
  // The descriptor is closed even when fsync fails, and the close result itself is not reported.
  if (::fsync(fd) != 0) result = {errno, std::generic_category()};
  ::close(fd);
  return result;
}

}  // namespace

std::error_code sync_file(const std::filesystem::path& file) { return sync_path(file, O_RDONLY); }

std::error_code sync_folder(const std::filesystem::path& folder) { return sync_path(folder, O_RDONLY | O_DIRECTORY); }

}  // namespace dv
