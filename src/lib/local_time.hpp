// Local-time formatting with strftime patterns, for logs, names and time stamps.
#pragma once

#include <chrono>
#include <string>

namespace dv {

std::string format_local(std::chrono::system_clock::time_point when, const char* pattern);
std::string format_local_now(const char* pattern);

}  // namespace dv
