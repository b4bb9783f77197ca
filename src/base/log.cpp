/*
 * Appends one time-stamped line to the log, making the log folder and file private when they are
 * missing, and drops every failure.
 */
#include "base/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/local_time.hpp"
#include "base/private_files.hpp"

namespace dv {

namespace {

// The log open for appending: made private (0600) when it is new, else the file already there.
FileDescriptor open_log(const std::filesystem::path& file) {
  int error_number = 0;
  Result<FileDescriptor> made = create_private_file(file, error_number);
  if (made) return std::move(*made);
  // Only an existing file is opened instead; any other creation failure gives a closed descriptor,
  // so the line is skipped.
  if (error_number != EEXIST) return FileDescriptor();
  // O_APPEND makes each write land at the current end of the file.
  return FileDescriptor(::open(file.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC));
}

}  // namespace

void append_log(const std::filesystem::path& data_dir, std::string_view message) {
  const std::filesystem::path logs = data_dir / kLogFolderName;
  std::error_code ignored;
  (void)make_private_folders(logs, ignored);
  const FileDescriptor file = open_log(logs / kLogFileName);
  if (!file.is_open()) return;
  const std::string line = format_local_now("%Y-%m-%d %H:%M:%S") + " " + std::string(message) + "\n";
  (void)!::write(file.get(), line.data(), line.size());
}

}  // namespace dv
