// Files and folders of the program's own are this user's alone, whatever the umask: on a shared
// machine a file others can read can also be held open in a read transaction, which stops every
// save. The process's umask is never changed (other threads make files too); modes are set on
// what the program makes, through its own descriptors.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <system_error>

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

namespace dv {

inline constexpr mode_t kPrivateFileMode = 0600;
inline constexpr mode_t kPrivateFolderMode = 0700;

// Makes `folder` and its missing ancestors, each folder made here with mode 0700 exactly; a folder
// that exists keeps its mode. True when `folder` itself was made here; `ec` set on failure (also
// when something else than a folder stands in the way).
bool make_private_folders(const std::filesystem::path& folder, std::error_code& ec);

// Makes a new file at `path` with mode 0600 exactly: created exclusively, no link followed, so
// the descriptor is the file this call made. On failure `error_number` is the system's error
// (EEXIST: something is there).
Result<FileDescriptor> create_private_file(const std::filesystem::path& path, int& error_number);

// Makes a plain file of this user's at `path` mode 0600 when group or others have any access to
// it, through a descriptor opened without following a link or waiting on a FIFO. Anything else
// (nothing there, a link, a folder, another user's file) is left as it is; failures are ignored.
void make_file_private(const std::filesystem::path& path);

}  // namespace dv
