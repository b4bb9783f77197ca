// Saved months: a built month frozen at its build, kept in the settings table as its JSON text
// (the only form read back) and, beside it, as month_state and schedule_entry rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "repo/json_value.hpp"

namespace dv {

struct SavedMonth {
  std::string month;     // "YYYY-MM"
  std::string builtAt;   // the page's ISO-8601 UTC time of the build
  bool frozen = true;
  std::string built;     // the BuiltMonth as compact JSON text, object keys in ascending order
};

// One element of built.entries as the host reads it.
struct EntryIn {
  std::string date;
  std::int64_t shiftId = 0;
  std::optional<std::int64_t> personId;
  std::string status;
  std::string source;
};

using SavedMonths = std::map<std::string, SavedMonth>;  // by month text, ascending

// From an object (by key) or an array (fields in order); the failure is the JSON reader's text.
Status read_value(JsonValue value, SavedMonth& out);
Status read_value(JsonValue value, EntryIn& out);

// Compact JSON text with the keys month, builtAt, frozen, built.
void append_saved_month_json(std::string& out, const SavedMonth& saved);
std::string saved_month_json(const SavedMonth& saved);

// Replaces the month's entry rows, its month_state row and its settings row in one transaction.
Status save_month(sqlite3* db, const SavedMonth& saved);

// The rows of save_month, written inside the caller's transaction.
Status write_month_rows(sqlite3* db, const SavedMonth& saved);

// Every stored saved month under its own month text; one unreadable value fails the whole load.
Result<SavedMonths> load_months(sqlite3* db);

}  // namespace dv
