#include "base/log.hpp"

#include <cstdio>
#include <system_error>

#include "base/local_time.hpp"

namespace dv {

void append_log(const std::filesystem::path& data_dir, std::string_view message) {
  const std::filesystem::path logs = data_dir / kLogFolderName;
  std::error_code ignored;
  std::filesystem::create_directories(logs, ignored);
  std::FILE* file = std::fopen((logs / kLogFileName).c_str(), "ab");
  if (file == nullptr) return;
  const std::string line = format_local_now("%Y-%m-%d %H:%M:%S") + " " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

}  // namespace dv
