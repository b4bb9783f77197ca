#include "app/legacy_move.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "backup/copies.hpp"
#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;

Status copy_dir_recursive(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail(os_error_text(ec));
  fs::directory_iterator it(source, ec);
  if (ec) return fail(os_error_text(ec));
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const fs::path destination = target / entry.path().filename();
    const bool is_link = entry.is_symlink(ec);
    if (ec) return fail(os_error_text(ec));
    const bool is_folder = !is_link && entry.is_directory(ec);
    if (ec) return fail(os_error_text(ec));
    if (is_folder) {
      if (Status copied = copy_dir_recursive(entry.path(), destination); !copied) return copied;
    } else {
      fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, ec);
      if (ec) return fail(os_error_text(ec));
    }
  }
  if (ec) return fail(os_error_text(ec));
  return {};
}

namespace {

Status write_marker(const fs::path& legacy) {
  const fs::path marker = legacy / kMarkerFileName;
  const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(os_error_text(errno));
  std::size_t written = 0;
  while (written < kMarkerText.size()) {
    const ssize_t n = ::write(fd, kMarkerText.data() + written, kMarkerText.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(os_error_text(error));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(os_error_text(errno));
  return {};
}

void remove_tree(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

bool same_row_totals(const fs::path& original, const fs::path& copy) {
  const Result<std::int64_t> before = file_signature(original);
  if (!before) return false;
  const Result<std::int64_t> after = file_signature(copy);
  return after && *after == *before;
}

}  // namespace

Result<fs::path> move_legacy_folder(const fs::path& documents) {
  const fs::path data = documents / kDataFolderName;
  const fs::path legacy = documents / kLegacyFolderName;
  std::error_code ec;
  if (fs::exists(data, ec) || ec) return data;
  if (!fs::is_regular_file(legacy / kDatabaseFileName, ec)) return data;

  if (Status copied = copy_dir_recursive(legacy, data); !copied) {
    remove_tree(data);
    return fail(copied.error());
  }
  if (!same_row_totals(legacy / kDatabaseFileName, data / kDatabaseFileName)) {
    remove_tree(data);
    return fail(std::string(kCopyNotVerified));
  }
  if (Status marked = write_marker(legacy); !marked) return fail(marked.error());
  return data;
}

}  // namespace dv
