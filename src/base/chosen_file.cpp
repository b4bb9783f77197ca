#include "base/chosen_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "base/os_error.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

std::function<void(const fs::path&)>& after_open_hook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}

}  // namespace

Result<OpenedFile> open_chosen_file(const fs::path& path, int& error_number) {
  error_number = 0;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    error_number = errno;
    return fail(os_error_text(error_number));
  }
  if (!S_ISREG(info.st_mode)) return fail("Not a regular file.");
  // Reads of a regular file wait for the disk as usual.
  (void)::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  run_after_open_hook(path);
  return OpenedFile{std::move(file), static_cast<std::uint64_t>(info.st_size)};
}

Result<FileDescriptor> create_new_file(const fs::path& path, int& error_number, mode_t mode) {
  error_number = 0;
  FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
  if (file.get() < 0) {
    error_number = errno;
    return fail(os_error_text(error_number));
  }
  run_after_open_hook(path);
  return file;
}

Result<std::string> read_start(const FileDescriptor& file, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(file.get(), bytes.data() + got, count - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

namespace {

// Writes all of `bytes` at `offset`.
Status write_at(const FileDescriptor& file, const char* bytes, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(file.get(), bytes, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return {};
}

// Where the next data at or after `at` begins in `file`, or `end` when only a hole is left. A
// file system that cannot tell holes counts everything as data.
off_t next_data(const FileDescriptor& file, off_t at, off_t end) {
  const off_t data = ::lseek(file.get(), at, SEEK_DATA);
  if (data < 0) return errno == ENXIO ? end : at;
  return std::min(data, end);
}

// Where the data run that begins at `at` ends; always past `at`, so a copy moves on even when
// the file changes between the two look-ups.
off_t data_run_end(const FileDescriptor& file, off_t at, off_t end, off_t step) {
  const off_t hole = ::lseek(file.get(), at, SEEK_HOLE);
  return hole > at ? std::min(hole, end) : std::min(end, at + step);
}

}  // namespace

Status copy_start(const FileDescriptor& from, std::uint64_t size, const FileDescriptor& to) {
  constexpr std::size_t kBufferSize = 1 << 20;
  const auto buffer = std::make_unique<char[]>(kBufferSize);
  const auto end = static_cast<off_t>(size);
  off_t copied_to = 0;  // everything before this offset is in `to`, holes included
  for (off_t at = next_data(from, 0, end); at < end; at = next_data(from, at, end)) {
    for (const off_t run_end = data_run_end(from, at, end, kBufferSize); at < run_end;) {
      const ssize_t n = ::pread(from.get(), buffer.get(), std::min<std::size_t>(kBufferSize, run_end - at), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(os_error_text(errno));
      if (n == 0) {  // the file has shrunk since it was opened
        at = end;
        break;
      }
      if (Status written = write_at(to, buffer.get(), static_cast<std::size_t>(n), at); !written) return written;
      at += n;
      copied_to = at;
    }
  }
  // A hole at the end is a size, not bytes to write; a file that shrank ends where its data did.
  struct stat info {};
  if (::fstat(from.get(), &info) != 0) return fail(os_error_text(errno));
  const off_t length = std::max(copied_to, std::min(end, info.st_size));
  if (::ftruncate(to.get(), length) != 0) return fail(os_error_text(errno));
  return {};
}

Status write_and_sync(const FileDescriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(file.get()) != 0) return fail(os_error_text(errno));
  return {};
}

void set_after_open_hook_for_tests(std::function<void(const fs::path&)> hook) { after_open_hook() = std::move(hook); }

void run_after_open_hook(const fs::path& path) {
  if (after_open_hook()) after_open_hook()(path);
}

}  // namespace dv
