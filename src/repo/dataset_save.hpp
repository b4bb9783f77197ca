// Writing the whole dataset and the settings rows.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string_view>

#include "base/result.hpp"
#include "repo/records.hpp"

namespace dv {

// Replaces the ten record tables and the settings rows with the dataset's in one transaction,
// foreign keys off for its duration and always switched back on. With `clear_months` every
// saved month goes too. Any failure rolls back and gives SQLite's text.
Status save_dataset(sqlite3* db, const Dataset& dataset, bool clear_months);

// The rows of save_dataset, written inside the caller's transaction.
Status write_dataset_rows(sqlite3* db, const Dataset& dataset, bool clear_months);

// Runs `write` in one transaction with foreign keys off, and switches them on again afterwards
// whatever happened; a failure of `write` or of the commit rolls everything back.
Status write_without_foreign_keys(sqlite3* db, const std::function<Status()>& write);

// The settings rows (every key but "built_month:..."), rewritten. Called inside a transaction.
Status save_settings(sqlite3* db, const Settings& settings);

// One settings row, inserted or replaced, committed by itself.
Status upsert_setting(sqlite3* db, std::string_view key, std::string_view value);

}  // namespace dv
