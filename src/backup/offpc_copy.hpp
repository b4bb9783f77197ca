// The off-PC copy: a dated copy of the open database in a folder the planner chose, with the
// folder and the time recorded in the copied settings.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace dv {

// Where one off-PC copy goes: dovanta-<local time>.sqlite in the chosen folder, and the RFC 3339
// time recorded for it.
struct OffpcTarget {
  std::filesystem::path file;
  std::string name;
  std::string at;
};

// Makes the chosen folder when missing and names the copy in it.
Result<OffpcTarget> offpc_target(const std::filesystem::path& folder);

// Writes the copy, with `folder` (as the planner gave it) and the time in its settings, and syncs
// it; only then records the two in the open database's settings. The caller holds the database
// lock.
Status write_offpc_copy(sqlite3* db, const std::string& folder, const OffpcTarget& target);

}  // namespace dv
