// The program's own files in the data folder, kept this user's alone.
#pragma once

#include <filesystem>

namespace dv {

// At start: every file of the program's in the data folder (the data file and its journal, the
// copies a restore makes or keeps aside, the close backup and its swap files, the log) that group
// or others may reach is made 0600, as an earlier version under a umask of 022 left them. Folders
// keep their modes.
void make_own_files_private(const std::filesystem::path& data_dir);

}  // namespace dv
