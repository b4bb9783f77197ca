// File-system failure texts: "<system message> (os error <errno>)".
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace dv {

inline std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// For std::filesystem failures; codes outside the system category keep their own message.
inline std::string os_error_text(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    return os_error_text(ec.value());
  }
  return ec.message();
}

}  // namespace dv
