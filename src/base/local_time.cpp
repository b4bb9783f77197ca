/*
 * Formats system_clock times in the local time zone through localtime_r and strftime.
 */
#include "base/local_time.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace dv {

std::string format_local(std::chrono::system_clock::time_point when, const char* pattern) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[128];
  // strftime returns 0 when the text does not fit the 128 bytes, which gives an empty string.
  const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  return std::string(buffer, n);
}

std::string format_local_now(const char* pattern) {
  return format_local(std::chrono::system_clock::now(), pattern);
}

std::string rfc3339_local(std::chrono::system_clock::time_point when) {
  const auto since = when.time_since_epoch();
  // floor keeps the fraction non-negative for times before the epoch: -0.25 s becomes -1 s plus
  // 750 ms.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out(text, n);
  // The shortest exact width wins: 250000000 ns prints .250, 250001000 ns prints .250001, and a
  // zero fraction prints nothing.
  if (nanos % 1000000 == 0 && nanos != 0) {
    std::snprintf(text, sizeof text, ".%03lld", nanos / 1000000);
    out += text;
  } else if (nanos % 1000 == 0 && nanos != 0) {
    std::snprintf(text, sizeof text, ".%06lld", nanos / 1000);
    out += text;
  } else if (nanos != 0) {
    std::snprintf(text, sizeof text, ".%09lld", nanos);
    out += text;
  }
  const long offset = local.tm_gmtoff;
  const long magnitude = std::labs(offset);
  // tm_gmtoff is seconds east of UTC; for example -16200 prints -04:30.
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60);
  return out + text;
}

}  // namespace dv
