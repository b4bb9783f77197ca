// An open file descriptor, closed with the object.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/file_steps.hpp"
#include "base/result.hpp"

namespace dv {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Hands the descriptor over to the caller, who closes it from then on.
  int release() { return std::exchange(fd_, -1); }
  // Which file it is (fstat); zeros when that fails.
  FileIdentity identity() const;

 private:
  int fd_;
};

// A file that the program has just made itself, and its name in its folder.
struct NewFile {
  FileDescriptor file;
  std::string name;
};

// Makes a new file for reading and writing in the folder open as `folder`, named `prefix`, 16 hex
// digits no one can guess and `suffix`, with `mode` less the umask: created exclusively, no link
// followed, another name tried while one is taken. The system's text when none can be made.
Result<NewFile> create_fresh_file(int folder, std::string_view prefix, std::string_view suffix, mode_t mode);

}  // namespace dv
