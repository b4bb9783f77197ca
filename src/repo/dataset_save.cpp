/*
 * Writes a Dataset back into the schedule database. First the record tables are emptied, child
 * tables before parent tables and the saved months optionally. Then every record is inserted
 * through an INSERT built from RecordFields<T>, and the settings rows are rewritten last. Inserter
 * binds values by position in field order and runs and resets one prepared statement per record.
 * save_dataset wraps the whole write in write_without_foreign_keys, which turns foreign keys off,
 * uses a single transaction, and turns them back on afterwards.
 */
#include "repo/dataset_save.hpp"

#include <string>
#include <tuple>

#include "repo/record_fields.hpp"
#include "store/db.hpp"

namespace dv {
namespace {

// One prepared INSERT run once per record. The dataset outlives every step, so texts are
// bound without a copy.
class Inserter {
 public:
  // Takes over the prepared statement; an Inserter serves one table or one query for its whole
  // life.
  explicit Inserter(Statement statement) : s_(std::move(statement)) {}

  // The index is incremented before use because SQLite parameters are 1-based: the first bind
  // after a run goes to ?1.
  Inserter& bind(std::int64_t value) {
    sqlite3_bind_int64(s_.get(), ++index_, value);
    return *this;
  }
  Inserter& bind(bool value) { return bind(static_cast<std::int64_t>(value ? 1 : 0)); }
  Inserter& bind(const std::string& text) {
    // SQLITE_STATIC makes SQLite read the caller's bytes at step time, so every bound string must
    // live until run() returns.
    sqlite3_bind_text(s_.get(), ++index_, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
  }
  Inserter& bind(const OptText& text) {
    if (text) return bind(*text);
    sqlite3_bind_null(s_.get(), ++index_);
    return *this;
  }
  Inserter& bind(const OptInt& value) {
    if (value) return bind(*value);
    sqlite3_bind_null(s_.get(), ++index_);
    return *this;
  }
  // Runs the statement with the values bound since the last run.
  Status run() {
    // Resetting the index lets the next record bind from ?1 again, and sqlite3_reset makes the
    // statement runnable once more.
    index_ = 0;
    const int rc = sqlite3_step(s_.get());
    sqlite3_reset(s_.get());
    if (rc != SQLITE_DONE) return fail(last_error(s_.db()));
    return {};
  }

 private:
  Statement s_;
  int index_ = 0;
};

// "INSERT INTO <table> (<the fields' columns>) VALUES (?1,?2,...)"
template <class T>
std::string insert_statement() {
  // For a table t with columns a and b, this gives "INSERT INTO t (a, b) VALUES (?1,?2)".
  std::string columns;
  std::string values;
  std::apply(
      [&](const auto&... f) {
        std::size_t i = 0;
        ((columns += i != 0 ? ", " : "", columns += f.column,
          values += (i != 0 ? ",?" : "?") + std::to_string(i + 1), ++i),
         ...);
      },
      RecordFields<T>::fields);
  return "INSERT INTO " + std::string(RecordFields<T>::table) + " (" + columns + ") VALUES (" + values + ")";
}

// Inserts every record of `list` into T's table, the fields bound in order.
template <class T>
Status insert_records(sqlite3* db, const std::vector<T>& list) {
  // An empty list prepares nothing and succeeds.
  if (list.empty()) return {};
  static const std::string sql = insert_statement<T>();
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  Inserter insert(std::move(*statement));
  for (const T& record : list) {
    // Each field's member is bound through the overload that matches its type, in the order the
    // INSERT names the columns.
    std::apply([&](const auto&... f) { (insert.bind(record.*f.member), ...); }, RecordFields<T>::fields);
    if (Status s = insert.run(); !s) return s;
  }
  return {};
}

// Parent tables are written before the tables that refer to them; time-off types go before
// assignments here, which is not the load order.
Status insert_records(sqlite3* db, const Dataset& d) {
  Status s = insert_records(db, d.people);
  if (s) s = insert_records(db, d.shifts);
  if (s) s = insert_records(db, d.rotations);
  if (s) s = insert_records(db, d.timeOffTypes);
  if (s) s = insert_records(db, d.assignments);
  if (s) s = insert_records(db, d.weekdayRules);
  if (s) s = insert_records(db, d.timeOff);
  if (s) s = insert_records(db, d.events);
  if (s) s = insert_records(db, d.eventExceptions);
  if (s) s = insert_records(db, d.overrides);
  return s;
}

// Child rows go before parent rows. Month rows, together with the built_month settings keys, go
// only when clear_months is set, and otherwise stay untouched.
Status delete_rows(sqlite3* db, bool clear_months) {
  static constexpr const char* kChildren =
      "DELETE FROM event_exception; DELETE FROM event; DELETE FROM day_override; DELETE FROM time_off; "
      "DELETE FROM weekday_rule; DELETE FROM assignment;";
  static constexpr const char* kMonths =
      "DELETE FROM schedule_entry; DELETE FROM month_state; DELETE FROM settings WHERE key LIKE 'built_month:%';";
  static constexpr const char* kParents =
      "DELETE FROM person; DELETE FROM shift; DELETE FROM rotation; DELETE FROM time_off_type;";
  Status s = exec(db, kChildren);
  if (s && clear_months) s = exec(db, kMonths);
  if (s) s = exec(db, kParents);
  return s;
}

}  // namespace

// Opens no transaction; save_dataset or the caller supplies one.
Status write_dataset_rows(sqlite3* db, const Dataset& dataset, bool clear_months) {
  Status s = delete_rows(db, clear_months);
  if (s) s = insert_records(db, dataset);
  if (s) s = save_settings(db, dataset.settings);
  return s;
}

Status write_without_foreign_keys(sqlite3* db, const std::function<Status()>& write) {
  if (Status s = exec(db, "PRAGMA foreign_keys=OFF"); !s) return s;
  const Status saved = [&]() -> Status {
    auto transaction = Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    if (Status s = write(); !s) return s;  // the transaction's destructor rolls back
    return transaction->commit();
  }();
  const Status back_on = exec(db, "PRAGMA foreign_keys=ON");
  // A failure of the write or commit is reported before any failure to switch foreign keys back
  // on.
  return saved ? back_on : saved;
}

Status save_dataset(sqlite3* db, const Dataset& dataset, bool clear_months) {
  return write_without_foreign_keys(db, [&] { return write_dataset_rows(db, dataset, clear_months); });
}

Status save_settings(sqlite3* db, const Settings& settings) {
  // The built_month rows survive, so saving the settings never forgets which months were built.
  if (Status s = exec(db, "DELETE FROM settings WHERE key NOT LIKE 'built_month:%'"); !s) return s;
  auto statement = Statement::prepare(db, "INSERT INTO settings (key, value) VALUES (?1,?2)");
  if (!statement) return fail(statement.error());
  Inserter insert(std::move(*statement));
  // The flag values need stable strings because the binds do not copy the text.
  const std::string yes = "1";
  const std::string no = "0";
  const std::string reminder_days = std::to_string(settings.offpcReminderDays);
  const std::pair<const char*, const std::string*> rows[] = {
      {"title_format", &settings.titleFormat},
      {"subtitle", &settings.subtitle},
      {"footer_enabled", settings.footerEnabled ? &yes : &no},
      {"footer_format", &settings.footerFormat},
      {"open_label", &settings.openLabel},
      {"show_mini_calendars", settings.showMiniCalendars ? &yes : &no},
      {"show_people_by", &settings.showPeopleBy},
      {"paper", &settings.paper},
      {"offpc_reminder_days", &reminder_days},
      {"week_start", &settings.weekStart},
      {"wizard_done", settings.wizardDone ? &yes : &no},
  };
  for (const auto& [key, value] : rows) {
    // Copied into a std::string for the Inserter; it lives until run() ends in the same statement.
    const std::string key_text = key;
    if (Status s = insert.bind(key_text).bind(*value).run(); !s) return s;
  }
  // An unset optional writes no row, so the next load leaves that field at its default.
  if (settings.backupFolder) {
    auto row = Statement::prepare(db, "INSERT INTO settings (key, value) VALUES ('backup_folder', ?1)");
    if (!row) return fail(row.error());
    row->bind(1, std::string_view(*settings.backupFolder));
    if (Status s = row->run(); !s) return s;
  }
  if (settings.lastOffpcBackupAt) {
    auto row = Statement::prepare(db, "INSERT INTO settings (key, value) VALUES ('last_offpc_backup_at', ?1)");
    if (!row) return fail(row.error());
    row->bind(1, std::string_view(*settings.lastOffpcBackupAt));
    if (Status s = row->run(); !s) return s;
  }
  return {};
}

// ON CONFLICT(key) needs a unique or primary key on `key`; without one, SQLite rejects the
// statement when it is prepared.
Status upsert_setting(sqlite3* db, std::string_view key, std::string_view value) {
  auto statement = Statement::prepare(
      db, "INSERT INTO settings (key, value) VALUES (?1,?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!statement) return fail(statement.error());
  statement->bind(1, key);
  statement->bind(2, value);
  return statement->run();
}

}  // namespace dv
