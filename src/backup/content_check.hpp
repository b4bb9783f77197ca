// Whether a database's content can be read back by the page: the dataset and every saved month
// load. A file can pass the integrity check and still fail here (a damaged settings row, another
// program's tables), and such content must never count as a good copy.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "base/result.hpp"

namespace dv {

// Loads the dataset and the saved months; the first failure's text.
Status content_loads(sqlite3* db);

// content_loads of a file opened read-only.
Status file_content_loads(const std::filesystem::path& path);

}  // namespace dv
