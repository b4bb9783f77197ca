/*
 * Moves an older data folder into the current one by copying it, then comparing file_signature of
 * the copied database with the original's, then leaving a marker file in the old folder. Nothing
 * is copied when the data folder already counts as existing or the old folder holds no database
 * file. A failed copy or check removes what was copied, keeping the running program's lock file
 * and socket. Nothing here deletes the old folder.
 */
#include "app/legacy_move.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "backup/copies.hpp"
#include "base/instance_lock.hpp"
#include "base/os_error.hpp"
#include "base/private_files.hpp"

namespace dv {

namespace fs = std::filesystem;

Status copy_dir_recursive(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  (void)make_private_folders(target, ec);
  if (ec) return fail(os_error_text(ec));
  fs::directory_iterator it(source, ec);
  if (ec) return fail(os_error_text(ec));
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const fs::path destination = target / entry.path().filename();
    const bool is_link = entry.is_symlink(ec);
    if (ec) return fail(os_error_text(ec));
    // is_directory is asked only for entries that are not links, so the copy never recurses
    // through a link.
    const bool is_folder = !is_link && entry.is_directory(ec);
    if (ec) return fail(os_error_text(ec));
    if (is_folder) {
      if (Status copied = copy_dir_recursive(entry.path(), destination); !copied) return copied;
    } else {
      // overwrite_existing lets a copy over files already at the target replace them.
      fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, ec);
      if (ec) return fail(os_error_text(ec));
    }
  }
  // Catches an error left in ec by the last increment.
  if (ec) return fail(os_error_text(ec));
  return {};
}

namespace {

Status write_marker(const fs::path& legacy) {
  const fs::path marker = legacy / kMarkerFileName;
  // O_TRUNC replaces an earlier marker; the loop below retries on EINTR and on short writes until
  // every byte is written.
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
  // A failing close is reported as well, since a write error can surface only at close.
  if (::close(fd) != 0) return fail(os_error_text(errno));
  return {};
}

// Removes what the copy put into the data folder; the running program's lock file and socket
// stay, so that the folder keeps the lock it has and later starts still reach the program.
void remove_copy(const fs::path& data) {
  std::error_code ec;
  std::vector<fs::path> copied;
  // Entries are collected first so the folder is not changed while it is listed; a listing error
  // ends the collection, and removal errors are ignored.
  for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_running_program_file(it->path().filename())) copied.push_back(it->path());
  }
  for (const fs::path& entry : copied) fs::remove_all(entry, ec);
}

bool same_row_totals(const fs::path& original, const fs::path& copy) {
  // A signature that cannot be read on either side counts as a mismatch.
  const Result<std::int64_t> before = file_signature(original);
  if (!before) return false;
  const Result<std::int64_t> after = file_signature(copy);
  return after && *after == *before;
}

}  // namespace

Result<fs::path> move_legacy_folder(const fs::path& documents, bool made_by_lock) {
  const fs::path data = documents / kDataFolderName;
  const fs::path legacy = documents / kLegacyFolderName;
  std::error_code ec;
  // With made_by_lock, a folder holding only the lock counts as absent; otherwise an error from
  // exists counts as existing, so nothing is copied into a folder that cannot be checked.
  const bool exists = made_by_lock ? !holds_nothing_but_the_lock(data) : fs::exists(data, ec) || ec;
  if (exists) return data;
  // Example: Documents/Dovanta absent and Documents/Quenwick Rostavo/rostavo.sqlite a regular
  // file, so the copy goes ahead; in every other case the data folder is returned untouched.
  if (!fs::is_regular_file(legacy / kDatabaseFileName, ec)) return data;

  if (Status copied = copy_dir_recursive(legacy, data); !copied) {
    remove_copy(data);
    return fail(copied.error());
  }
  if (!same_row_totals(legacy / kDatabaseFileName, data / kDatabaseFileName)) {
    remove_copy(data);
    return fail(std::string(kCopyNotVerified));
  }
  // A marker that cannot be written fails the move, but the verified copy stays in place.
  if (Status marked = write_marker(legacy); !marked) return fail(marked.error());
  return data;
}

}  // namespace dv
