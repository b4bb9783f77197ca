#include "base/replacement_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/chosen_file.hpp"
#include "base/os_error.hpp"

namespace dv {

Result<ReplacementFile> ReplacementFile::create_in(const std::filesystem::path& folder, mode_t mode) {
  FileDescriptor opened_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened_folder.is_open()) return fail(os_error_text(errno));
  // A hidden name that no other program uses.
  Result<NewFile> made = create_fresh_file(opened_folder.get(), ".dovanta-", ".part", mode);
  if (!made) return fail(made.error());
  run_after_open_hook(folder / made->name);
  return ReplacementFile(std::move(opened_folder), std::move(made->file), std::move(made->name));
}

ReplacementFile::ReplacementFile(FileDescriptor folder, FileDescriptor file, std::string own_name)
    : folder_(std::move(folder)), file_(std::make_shared<FileDescriptor>(std::move(file))), own_name_(std::move(own_name)) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : folder_(std::move(other.folder_)), file_(std::move(other.file_)), own_name_(std::exchange(other.own_name_, {})) {}

ReplacementFile::~ReplacementFile() {
  if (!own_name_.empty() && own_name_leads_to_file()) (void)::unlinkat(folder_.get(), own_name_.c_str(), 0);
}

std::string ReplacementFile::descriptor_path() const { return "/proc/self/fd/" + std::to_string(file_->get()); }

bool ReplacementFile::own_name_leads_to_file() const {
  struct stat named {};
  if (::fstatat(folder_.get(), own_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return FileIdentity{named.st_dev, named.st_ino} == file_->identity();
}

Status ReplacementFile::replace(const std::string& name) {
  int error_number = 0;
  return give_name(name, true, error_number);
}

Status ReplacementFile::place_as_new(const std::string& name, int& error_number) {
  return give_name(name, false, error_number);
}

int ReplacementFile::rename_to(const std::string& name, bool replace_existing) {
  const int folder = folder_.get();
  if (replace_existing) return ::renameat(folder, own_name_.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
  if (::renameat2(folder, own_name_.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace in the rename (a network share) makes the name
  // as a second link, which is refused just as well when the name is taken...
  if (::linkat(folder, own_name_.c_str(), folder, name.c_str(), 0) == 0) {
    (void)::unlinkat(folder, own_name_.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // ...and one without links either gets the rename once nothing is found at the name.
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::renameat(folder, own_name_.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

Status ReplacementFile::give_name(const std::string& name, bool replace_existing, int& error_number) {
  error_number = 0;
  if (own_name_.empty()) return fail("The file has already replaced its name.");
  if (::fsync(file_->get()) != 0) return fail(os_error_text(errno));
  if (!own_name_leads_to_file()) return fail("The new file was moved away while it was written.");
  error_number = rename_to(name, replace_existing);
  if (error_number != 0) return fail(os_error_text(error_number));
  own_name_.clear();
  (void)::fsync(folder_.get());
  return {};
}

}  // namespace dv
