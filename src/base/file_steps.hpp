// Small file-system steps that the copies, the restore and the data folder share.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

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

// Whether anything stands at `path` (a dangling link counts); a look-up that fails for another
// reason than "not found" counts as something there.
bool anything_at(const std::filesystem::path& path);

}  // namespace dv
