/*
 * Converts a time point to local calendar time with localtime_r, then formats it with strftime
 * into a 128-byte buffer.
 */
#include "lib/local_time.hpp"

#include <ctime>

namespace dv {

std::string format_local(std::chrono::system_clock::time_point when, const char* pattern) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[128];
  // strftime returns 0 when the text does not fit, so the result is then empty.
  const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  return std::string(buffer, n);
}

std::string format_local_now(const char* pattern) {
  return format_local(std::chrono::system_clock::now(), pattern);
}

}  // namespace dv
