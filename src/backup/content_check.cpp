#include "backup/content_check.hpp"

#include "repo/dataset_load.hpp"
#include "repo/saved_months.hpp"
#include "store/db.hpp"

namespace dv {

Status content_loads(sqlite3* db) {
  if (Result<Dataset> data = load_dataset(db); !data) return fail(data.error());
  if (Result<SavedMonths> months = load_months(db); !months) return fail(months.error());
  return {};
}

Status file_content_loads(const std::filesystem::path& path) {
  Result<Connection> db = open_connection(path.string(), SQLITE_OPEN_READONLY);
  if (!db) return fail(db.error());
  return content_loads(db->get());
}

}  // namespace dv
