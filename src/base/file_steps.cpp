/*
 * Implements the shared path steps with std::filesystem and POSIX calls, each swallowing its own
 * errors.
 */
#include "base/file_steps.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace dv {

namespace fs = std::filesystem;

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  fs::path named = file;
  // += appends to the last name without a separator, unlike the / operator.
  named += suffix;
  return named;
}

void remove_quietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

void remove_own_file(const fs::path& file) {
  struct stat info {};
  // Ownership is compared with the effective uid, the one file permissions are checked against.
  if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
    (void)::unlink(file.c_str());
  }
}

bool anything_at(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found || (ec && ec != std::errc::no_such_file_or_directory);
}

}  // namespace dv
