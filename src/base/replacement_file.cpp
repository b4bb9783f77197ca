#include "base/replacement_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "base/chosen_file.hpp"
#include "base/os_error.hpp"

namespace dv {

// The folder, the new file and its own name, shared with a remover that may act from another
// thread: the rename onto the chosen name and the removal never overlap.
struct ReplacementFile::Place {
  Place(FileDescriptor folder_fd, FileDescriptor file_fd, std::string name)
      : folder(std::move(folder_fd)), file(std::make_shared<FileDescriptor>(std::move(file_fd))), own_name(std::move(name)) {}

  // Whether the new file's own name in the folder still leads to it. Under `mutex`.
  bool own_name_leads_to_file() const {
    struct stat named {};
    if (::fstatat(folder.get(), own_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return FileIdentity{named.st_dev, named.st_ino} == file->identity();
  }

  void remove() {
    std::lock_guard lock(mutex);
    if (!own_name.empty() && own_name_leads_to_file()) (void)::unlinkat(folder.get(), own_name.c_str(), 0);
    own_name.clear();
    removed = true;
  }

  // Gives the synced new file `name` (replacing or not); the system's error number, 0 when given.
  // Under `mutex`.
  int rename_to(const std::string& name, bool replace_existing) {
    const int dir = folder.get();
    if (replace_existing) return ::renameat(dir, own_name.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
    if (::renameat2(dir, own_name.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace in the rename (a network share) makes the name
    // as a second link, which is refused just as well when the name is taken...
    if (::linkat(dir, own_name.c_str(), dir, name.c_str(), 0) == 0) {
      (void)::unlinkat(dir, own_name.c_str(), 0);
      return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // ...and one without links either gets the rename once nothing is found at the name.
    struct stat named {};
    if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(dir, own_name.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
  }

  std::mutex mutex;
  const FileDescriptor folder;
  const std::shared_ptr<FileDescriptor> file;
  std::string own_name;  // empty once the name is replaced or the file removed
  bool removed = false;
};

Result<ReplacementFile> ReplacementFile::create_in(const std::filesystem::path& folder, mode_t mode) {
  FileDescriptor opened_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened_folder.is_open()) return fail(os_error_text(errno));
  // A hidden name that no other program uses.
  Result<NewFile> made = create_fresh_file(opened_folder.get(), ".dovanta-", ".part", mode);
  if (!made) return fail(made.error());
  run_after_open_hook(folder / made->name);
  return ReplacementFile(std::make_shared<Place>(std::move(opened_folder), std::move(made->file), std::move(made->name)));
}

ReplacementFile::ReplacementFile(std::shared_ptr<Place> place) : place_(std::move(place)) {}

ReplacementFile::~ReplacementFile() {
  if (place_) place_->remove();
}

std::shared_ptr<const FileDescriptor> ReplacementFile::descriptor() const { return place_->file; }

std::string ReplacementFile::descriptor_path() const { return "/proc/self/fd/" + std::to_string(place_->file->get()); }

Status ReplacementFile::replace(const std::string& name) {
  int error_number = 0;
  return give_name(name, true, error_number);
}

Status ReplacementFile::place_as_new(const std::string& name, int& error_number) {
  return give_name(name, false, error_number);
}

Status ReplacementFile::give_name(const std::string& name, bool replace_existing, int& error_number) {
  error_number = 0;
  // The sync may take long (a slow disk); a removal meanwhile is not held up by it.
  if (::fsync(place_->file->get()) != 0) return fail(os_error_text(errno));
  {
    std::lock_guard lock(place_->mutex);
    if (place_->removed) return fail("The new file was removed before it could take the name.");
    if (place_->own_name.empty()) return fail("The file has already replaced its name.");
    if (!place_->own_name_leads_to_file()) return fail("The new file was moved away while it was written.");
    error_number = place_->rename_to(name, replace_existing);
    if (error_number != 0) return fail(os_error_text(error_number));
    place_->own_name.clear();
  }
  (void)::fsync(place_->folder.get());
  return {};
}

std::function<void()> ReplacementFile::remover() const {
  return [place = place_] { place->remove(); };
}

}  // namespace dv
