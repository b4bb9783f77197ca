/*
 * Defines the database schema as an ordered list of numbered SQL migrations and applies those a
 * database still lacks. current_schema_version reads the highest version recorded in
 * schema_version, or 0 when that table does not exist yet. run_migrations then runs every
 * migration above it in array order, each followed by a row recording its version and the local
 * time. All of them share one transaction, so a failure leaves the database at its previous
 * version.
 */
#include "store/schema.hpp"

#include <limits>
#include <string>

#include "base/local_time.hpp"
#include "store/db.hpp"

namespace dv {
namespace {

// Migration 1 creates every table, including schema_version, which run_migrations fills only after
// this SQL has run. Dates and times are stored as TEXT, and enumerated columns are limited by
// CHECK lists.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE schema_version (
  version INTEGER NOT NULL,
  applied_at TEXT NOT NULL
);
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE person (
  id INTEGER PRIMARY KEY,
  badge TEXT NOT NULL UNIQUE,
  name TEXT,
  employment TEXT NOT NULL CHECK(employment IN ('full','part')),
  active INTEGER NOT NULL DEFAULT 1,
  notes TEXT
);
CREATE TABLE shift (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  label TEXT,
  start_time TEXT,
  end_time TEXT,
  print_order INTEGER NOT NULL,
  active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE rotation (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  cycle_length_days INTEGER NOT NULL,
  pattern TEXT NOT NULL,
  anchor_date TEXT NOT NULL
);
CREATE TABLE assignment (
  id INTEGER PRIMARY KEY,
  person_id INTEGER NOT NULL REFERENCES person(id),
  rotation_id INTEGER NOT NULL REFERENCES rotation(id),
  shift_id INTEGER NOT NULL REFERENCES shift(id),
  phase INTEGER NOT NULL,
  crew_label TEXT,
  effective_from TEXT NOT NULL,
  effective_to TEXT
);
CREATE TABLE weekday_rule (
  id INTEGER PRIMARY KEY,
  person_id INTEGER NOT NULL REFERENCES person(id),
  weekday INTEGER NOT NULL CHECK(weekday BETWEEN 0 AND 6),
  kind TEXT NOT NULL CHECK(kind IN ('always_works','always_off')),
  shift_id INTEGER REFERENCES shift(id),
  effective_from TEXT NOT NULL,
  effective_to TEXT
);
CREATE TABLE time_off_type (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  print_label TEXT NOT NULL
);
CREATE TABLE time_off (
  id INTEGER PRIMARY KEY,
  person_id INTEGER NOT NULL REFERENCES person(id),
  type_id INTEGER NOT NULL REFERENCES time_off_type(id),
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  note TEXT
);
CREATE TABLE event (
  id INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  bold INTEGER NOT NULL DEFAULT 1,
  start_date TEXT NOT NULL,
  end_date TEXT,
  recurrence TEXT NOT NULL CHECK(recurrence IN ('none','weekly','every_n_weeks','monthly_date','monthly_nth_weekday','yearly')),
  interval INTEGER,
  rule_detail TEXT
);
CREATE TABLE event_exception (
  id INTEGER PRIMARY KEY,
  event_id INTEGER NOT NULL REFERENCES event(id),
  date TEXT NOT NULL,
  UNIQUE(event_id, date)
);
CREATE TABLE day_override (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  shift_id INTEGER NOT NULL REFERENCES shift(id),
  person_id INTEGER REFERENCES person(id),
  kind TEXT NOT NULL CHECK(kind IN ('replace','fill','remove')),
  note TEXT,
  UNIQUE(date, shift_id)
);
CREATE TABLE schedule_entry (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  shift_id INTEGER NOT NULL REFERENCES shift(id),
  person_id INTEGER REFERENCES person(id),
  status TEXT NOT NULL CHECK(status IN ('filled','open','conflict')),
  source TEXT NOT NULL CHECK(source IN ('rotation','weekday_rule','override','fill')),
  built_at TEXT NOT NULL
);
CREATE TABLE month_state (
  month TEXT PRIMARY KEY,
  built_at TEXT,
  frozen INTEGER NOT NULL DEFAULT 0
);
)sql";

// Each preset is seeded unless a rotation already has its pattern or its name; seeded rows
// take the anchor date of the lowest-id rotation, "2026-01-01" in an empty table. They are the
// page's ui/src/engine/rotationPresets.json in the same order (a host test compares them).
#define DV_SEED_PRESET(NAME, LENGTH, PATTERN)                                                        \
  "INSERT INTO rotation (name, cycle_length_days, pattern, anchor_date) SELECT '" NAME "', " LENGTH  \
  ", '" PATTERN "', COALESCE((SELECT anchor_date FROM rotation ORDER BY id LIMIT 1), '2026-01-01') " \
  "WHERE NOT EXISTS (SELECT 1 FROM rotation WHERE pattern = '" PATTERN "' OR name = '" NAME "');\n"

// Migration 2. The UPDATE first renames older spellings of the first preset's name to its current
// one, so that preset's NOT EXISTS test finds the row by name and inserts no second copy. Every
// statement is guarded, so running this text again adds no rows.
constexpr const char* kPresetRotations =
    "UPDATE rotation SET name = '2-2-3 (Pitman)' WHERE name = '2-2-3 Pitman (3 on/4 off, 4 on/3 off)' "
    "OR name LIKE '%3 on/4 off%' OR name LIKE '%4 on/3 off%';\n"
    DV_SEED_PRESET("2-2-3 (Pitman)", "14", "10001100111001")
    DV_SEED_PRESET("3 on / 4 off, 4 on / 3 off", "14", "11100001111000")
    DV_SEED_PRESET("Week on / week off", "14", "11111110000000")
    DV_SEED_PRESET("4-on-4-off", "8", "11110000")
    DV_SEED_PRESET("Fixed weekdays (Mon\u2013Fri)", "7", "0111110");

#undef DV_SEED_PRESET

}  // namespace

// Versions must rise through the array, because run_migrations compares each to the stored version
// and runs them in this order.
const std::array<Migration, 2> MIGRATIONS{{{1, kCreateTables}, {2, kPresetRotations}}};

Result<std::int32_t> current_schema_version(sqlite3* db) {
  auto has_table = Statement::prepare(db, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='schema_version'");
  if (!has_table) return fail(has_table.error());
  if (has_table->step() != SQLITE_ROW) return fail(last_error(db));
  // A missing schema_version table means a fresh database at version 0, so every migration runs.
  if (has_table->column_int(0) == 0) return 0;

  // COALESCE turns an empty table into 0 instead of NULL.
  auto max_version = Statement::prepare(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (!max_version) return fail(max_version.error());
  if (max_version->step() != SQLITE_ROW) return fail(last_error(db));
  const std::int64_t version = max_version->column_int(0);
  // A stored value that is not an INTEGER, or lies outside int32, is reported rather than
  // truncated; a text '2', for example, fails here.
  if (max_version->column_type(0) != SQLITE_INTEGER || version < std::numeric_limits<std::int32_t>::min() ||
      version > std::numeric_limits<std::int32_t>::max()) {
    return fail("schema version " + max_version->column_text(0) + " is not a 32-bit integer");
  }
  return static_cast<std::int32_t>(version);
}

Status run_migrations(sqlite3* db) {
  auto current = current_schema_version(db);
  if (!current) return fail(current.error());
  bool pending = false;
  // Checking first avoids opening a transaction when the database is already current.
  for (const Migration& m : MIGRATIONS) pending = pending || m.version > *current;
  if (!pending) return {};

  auto transaction = Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  for (const Migration& m : MIGRATIONS) {
    if (m.version <= *current) continue;
    const std::string version = std::to_string(m.version);
    // Any failure returns here with the transaction still open, and its destructor rolls back
    // every migration of this run, so the database never ends up halfway through.
    if (Status s = exec(db, m.sql); !s) return fail("migration " + version + " failed: " + s.error());
    // Prepared only after the migration's SQL, since migration 1 itself creates schema_version.
    auto row = Statement::prepare(db, "INSERT INTO schema_version (version, applied_at) VALUES (?1, ?2)");
    if (!row) return fail("migration " + version + " version row: " + row.error());
    row->bind(1, static_cast<std::int64_t>(m.version));
    row->bind(2, std::string_view(format_local_now("%Y-%m-%dT%H:%M:%S")));
    if (Status s = row->run(); !s) return fail("migration " + version + " version row: " + s.error());
  }
  // The commit makes every migration of this run and its version row visible together. A failed
  // commit is returned, and the destructor then rolls everything back.
  return transaction->commit();
}

}  // namespace dv
