// Small file-system steps that the copies, the restore and the data folder share.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <utility>

namespace dv {

// Which file a path or descriptor is: the same pair for every path that leads to it.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

// `file` with `suffix` added to its last name ("x.sqlite" + "-journal").
std::filesystem::path with_suffix(const std::filesystem::path& file, std::string_view suffix);

// Removes a file; a failure, or nothing there, is ignored.
void remove_quietly(const std::filesystem::path& file);

// Removes `file` only when it is a regular file of this user's: a link there is not followed and
// stays, and so does anything else. A failure, or nothing there, is ignored.
void remove_own_file(const std::filesystem::path& file);

// Removes a file of the program's own (quietly) when it goes out of scope.
class FileRemovedAtEnd {
 public:
  explicit FileRemovedAtEnd(std::filesystem::path file) : file_(std::move(file)) {}
  FileRemovedAtEnd(FileRemovedAtEnd&& other) noexcept : file_(std::move(other.file_)) { other.file_.clear(); }
  FileRemovedAtEnd& operator=(FileRemovedAtEnd&&) = delete;
  ~FileRemovedAtEnd() {
    if (!file_.empty()) remove_quietly(file_);
  }
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
};

// Whether anything stands at `path` (a dangling link counts); a look-up that fails for another
// reason than "not found" counts as something there.
bool anything_at(const std::filesystem::path& path);

}  // namespace dv
