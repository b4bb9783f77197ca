// Files the planner chose, used exactly as chosen: each is opened once, checked through its
// descriptor, and then read or written only through that descriptor. A name checked and then
// opened again can be swapped in between: a FIFO blocks an open for ever, a link sends a write
// elsewhere.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

namespace dv {

// A chosen file open for reading, with its size when it was opened: what is read of it ends
// there, however the file grows afterwards.
struct OpenedFile {
  FileDescriptor descriptor;
  std::uint64_t size;
};

// Opens `path` for reading without waiting on whatever it names (a FIFO, a device) and requires
// the descriptor to be a regular file: "Not a regular file." otherwise, or the system's text with
// `error_number` its error.
Result<OpenedFile> open_chosen_file(const std::filesystem::path& path, int& error_number);

// Makes a new file at `path` for reading and writing with `mode` (less the umask); a link or
// anything else standing there is never followed or reused. On failure `error_number` is the
// system's error (EEXIST: something is there).
Result<FileDescriptor> create_new_file(const std::filesystem::path& path, int& error_number, mode_t mode = 0666);

// Up to `count` bytes from the start of the file (fewer when it is shorter); the system's text on
// failure.
Result<std::string> read_start(const FileDescriptor& file, std::size_t count);

// Copies the first `size` bytes of `from` into the empty file `to` through a buffer of fixed size
// (fewer when `from` has shrunk since); holes of a sparse file stay holes. The system's text on
// failure.
Status copy_start(const FileDescriptor& from, std::uint64_t size, const FileDescriptor& to);

// Writes all of `bytes` through the descriptor and syncs it; the system's text on failure.
Status write_and_sync(const FileDescriptor& file, std::string_view bytes);

// Tests only: called with the path right after open_chosen_file, create_new_file or another step
// (run_after_open_hook) has opened and checked it, or made it, so that a test can change what the
// path names at exactly that moment.
void set_after_open_hook_for_tests(std::function<void(const std::filesystem::path&)> hook);
// Calls that hook, when set, with `path`.
void run_after_open_hook(const std::filesystem::path& path);

}  // namespace dv
