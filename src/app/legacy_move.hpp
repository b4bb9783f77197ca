// The one-time move of the legacy data folder "Quenwick Rostavo" into the data folder "Dovanta":
// a verified copy, after which the legacy folder gets a marker file and is otherwise left alone.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/data_folder.hpp"
#include "base/result.hpp"

namespace dv {

inline constexpr std::string_view kLegacyFolderName = "Quenwick Rostavo";
inline constexpr std::string_view kMarkerFileName = "MOVED-TO-Dovanta.txt";
inline constexpr std::string_view kMarkerText =
    "Your Dovanta files are now in Documents/Dovanta/.\nThis folder was not deleted.\n";
inline constexpr std::string_view kCopyNotVerified =
    "The copied schedule could not be verified. The original folder was left in place.";

// Settles the data folder inside `documents` and returns it; copies the legacy folder into it
// when the data folder does not exist yet and the legacy database does. `made_by_lock`: the
// program's lock made the data folder for this start, so a data folder that holds nothing but the
// lock file counts as not existing yet. The failure text is the start-up message of the fallback start.
Result<std::filesystem::path> move_legacy_folder(const std::filesystem::path& documents, bool made_by_lock = false);

// Copies the tree under `source` into `target` (created when missing). Folders that are links
// are copied as files, which copies what they point to. Stops at the first failure and leaves
// what was copied so far.
Status copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace dv
