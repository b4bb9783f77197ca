// The log file "rostavo.log" in the data folder's subfolder "logs".
#pragma once

#include <filesystem>
#include <string_view>

namespace dv {

inline constexpr std::string_view kLogFolderName = "logs";
inline constexpr std::string_view kLogFileName = "rostavo.log";

// Appends "<local time %Y-%m-%d %H:%M:%S> <message>\n". Never reports a failure.
void append_log(const std::filesystem::path& data_dir, std::string_view message);

}  // namespace dv
