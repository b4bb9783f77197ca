/*
 * Checks, on an open connection or on a file opened read-only, whether a database's content loads
 * back and whether it holds rows a planner entered.
 */
#include "backup/content_check.hpp"

#include <string>
#include <vector>

#include "backup/copies.hpp"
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

Result<bool> holds_records(sqlite3* db) {
  const Result<std::vector<std::string>> names = plain_table_names(db);
  if (!names) return fail(names.error());
  for (const std::string& name : *names) {
    // A new database already has rows in these two tables, so they say nothing about entered data.
    if (name == "schema_version" || name == "rotation") continue;
    // Only names from plain_table_names reach this SQL text, and EXISTS stops at the first row, so
    // a large table costs one read.
    auto any = Statement::prepare(db, "SELECT EXISTS (SELECT 1 FROM " + name + ")");
    if (!any) return fail(any.error());
    if (any->step() != SQLITE_ROW) return fail(last_error(db));
    if (any->column_int(0) != 0) return true;
  }
  return false;
}

Result<bool> file_holds_records(const std::filesystem::path& path) {
  Result<Connection> db = open_connection(path.string(), SQLITE_OPEN_READONLY);
  if (!db) return fail(db.error());
  return holds_records(db->get());
}

}  // namespace dv
