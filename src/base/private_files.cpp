/*
 * Makes the program's folders and files with exact private modes without changing the umask.
 * Missing folders are made from the top down with mkdir and then set by fchmod through a
 * descriptor. New files come from create_new_file and are then set by fchmod. make_file_private
 * tightens an existing file only after checking both its name and the opened descriptor.
 */
#include "base/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/chosen_file.hpp"
#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Whether a folder stands at `path` (links followed, as a path through it would).
bool is_folder(const fs::path& path, std::error_code& ec) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  // A missing path leaves ec clear so the caller goes on to make it; any other stat failure is
  // reported.
  if (errno != ENOENT) ec = last_error();
  return false;
}

}  // namespace

bool make_private_folders(const fs::path& folder, std::error_code& ec) {
  ec.clear();
  // An existing folder returns false with ec clear, and something other than a folder at the path
  // returns false with not_a_directory.
  if (folder.empty() || is_folder(folder, ec) || ec) return false;
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    (void)make_private_folders(parent, ec);
    if (ec) return false;
  }
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) {
    // A folder made by someone else in the meantime is not an error, but this call did not make
    // it, so the result is false.
    if (errno == EEXIST && is_folder(folder, ec)) return false;  // made meanwhile by someone else
    if (!ec) ec = last_error();
    return false;
  }
  // The umask may have taken bits away; the folder just made is set to its mode exactly.
  const int made = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (made >= 0) {
    (void)::fchmod(made, kPrivateFolderMode);
    ::close(made);
  }
  return true;
}

Result<FileDescriptor> create_private_file(const fs::path& path, int& error_number) {
  Result<FileDescriptor> file = create_new_file(path, error_number, kPrivateFileMode);
  // If fchmod fails, the file just made is unlinked so that no file with a wider mode is left
  // behind.
  if (file && ::fchmod(file->get(), kPrivateFileMode) != 0) {
    error_number = errno;
    ::unlink(path.c_str());
    return fail(os_error_text(error_number));
  }
  return file;
}

void make_file_private(const fs::path& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || (named.st_mode & 077) == 0) return;
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!file.is_open() || ::fstat(file.get(), &opened) != 0) return;
  // The checks are repeated on the opened file so that a swap at the name between lstat and open
  // is not changed; the owner test leaves another user's file as it is.
  if (!S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() || (opened.st_mode & 077) == 0) return;
  (void)::fchmod(file.get(), kPrivateFileMode);
}

}  // namespace dv
