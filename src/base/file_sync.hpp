// Syncs that make a written copy, and the folder entry that names it, durable before the copy
// counts (SQLite does not promise that VACUUM INTO syncs its output).
#pragma once

#include <filesystem>
#include <system_error>

namespace dv {

// fsync of a file's content.
std::error_code sync_file(const std::filesystem::path& file);
// fsync of a folder, so that a rename or a new entry in it survives a power cut.
std::error_code sync_folder(const std::filesystem::path& folder);

}  // namespace dv
