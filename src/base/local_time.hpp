// Local-time formatting with strftime patterns, for logs, names and time stamps, and RFC 3339.
#pragma once

#include <chrono>
#include <string>

namespace dv {

std::string format_local(std::chrono::system_clock::time_point when, const char* pattern);
std::string format_local_now(const char* pattern);

// RFC 3339 local time with the offset as +hh:mm or -hh:mm; the fraction of the second has
// none, 3, 6 or 9 digits, as many as needed to write it exactly.
std::string rfc3339_local(std::chrono::system_clock::time_point when);

}  // namespace dv
