#include "base/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/os_error.hpp"

namespace dv {

Result<ReplacementFile> ReplacementFile::create_in(const std::filesystem::path& folder, mode_t mode) {
  FileDescriptor opened_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened_folder.is_open()) return fail(os_error_text(errno));
  // A hidden name that no other program uses.
  Result<NewFile> made = create_fresh_file(opened_folder.get(), ".dovanta-", ".part", mode);
  if (!made) return fail(made.error());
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
  if (own_name_.empty()) return fail("The file has already replaced its name.");
  if (::fsync(file_->get()) != 0) return fail(os_error_text(errno));
  if (!own_name_leads_to_file()) return fail("The new file was moved away while it was written.");
  if (::renameat(folder_.get(), own_name_.c_str(), folder_.get(), name.c_str()) != 0) return fail(os_error_text(errno));
  own_name_.clear();
  (void)::fsync(folder_.get());
  return {};
}

}  // namespace dv
