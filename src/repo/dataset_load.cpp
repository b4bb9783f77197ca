/*
 * Reads the schedule database into a Dataset. The settings rows are matched by key onto the
 * Settings fields, and each record table is read with a SELECT built from RecordFields<T>. That
 * field list gives the columns, the table and the order, and each row is read column by column, in
 * field order, into a new record. Row checks each column's SQLite storage type before reading, so
 * a column of the wrong kind, or text that is not UTF-8, fails with a message naming the column.
 * Every step returns a Status, and load_dataset ends at the first failure and returns no partial
 * dataset.
 */
#include "repo/dataset_load.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <tuple>

#include "repo/json_value.hpp"  // simdjson: UTF-8 check and rule-detail JSON
#include "repo/record_fields.hpp"
#include "store/db.hpp"

namespace dv {
namespace {

// Column readers: each reads one column of the current row or fails with a text naming it.
class Row {
 public:
  // Keeps a reference to the statement, so a Row must not outlive it; each read sees the row the
  // last step() made current.
  explicit Row(const Statement& statement) : s_(statement) {}

  // Nothing is converted: a column stored as the real 3.0 or the text "3" fails here instead of
  // reading as 3.
  Status read(int col, std::int64_t& out) const {
    if (s_.column_type(col) != SQLITE_INTEGER) return wrong_kind(col, "an integer");
    out = s_.column_int(col);
    return {};
  }
  Status read(int col, std::string& out) const {
    if (s_.column_type(col) != SQLITE_TEXT) return wrong_kind(col, "a text");
    out = s_.column_text(col);
    // the dataset goes out as JSON text, which must be valid UTF-8
    if (!simdjson::validate_utf8(out.data(), out.size())) {
      // The message uses the column name from the query, which, for a plain column list, is the
      // field's column.
      return fail(std::string("column ") + sqlite3_column_name(s_.get(), col) + " holds text that is not valid UTF-8");
    }
    return {};
  }
  // Booleans are stored as integers; any nonzero value, such as 2 or -1, reads as true.
  Status read(int col, bool& out) const {
    std::int64_t value = 0;
    if (Status s = read(col, value); !s) return s;
    out = value != 0;
    return {};
  }
  template <class T>
  Status read(int col, std::optional<T>& out) const {
    // Only SQL NULL clears the optional; any other kind goes through the plain reader, so a text
    // in an optional integer column still fails.
    if (s_.is_null(col)) {
      out.reset();
      return {};
    }
    T value{};
    if (Status s = read(col, value); !s) return s;
    out = std::move(value);
    return {};
  }

  // Reads the columns from 0 upwards into `targets`, stopping at the first failure.
  template <class... T>
  Status columns(T&... targets) const {
    int col = 0;
    Status result;
    ((result = result ? read(col++, targets) : result), ...);
    return result;
  }

 private:
  Error wrong_kind(int col, const char* wanted) const {
    // The indices follow SQLite's type codes (1 integer, 2 float, 3 text, 4 blob, 5 null); slot 0
    // is never used.
    static constexpr const char* kKinds[] = {"", "an integer", "a real number", "a text", "a blob", "null"};
    const int type = s_.column_type(col);
    return fail(std::string("column ") + sqlite3_column_name(s_.get(), col) + " holds " +
                (type >= 1 && type <= 5 ? kKinds[type] : "an unknown value") + " where " + wanted + " is expected");
  }
  const Statement& s_;
};

// Column readers by field kind: the columns come in the order of the record's fields.
template <auto Member, class T>
Status read_column(const Row& row, int col, const Field<Member>&, T& record) {
  // The overload of Row::read is chosen by the member's type, so the field's C++ type decides
  // which storage type the column must have.
  return row.read(col, record.*Member);
}
// Stored text that is not exactly one JSON value, and JSON null, leave no value.
template <auto Member, class T>
Status read_column(const Row& row, int col, const JsonTextField<Member>&, T& record) {
  OptText stored;
  if (Status s = row.read(col, stored); !s) return s;
  OptText& value = record.*Member;
  value.reset();
  if (stored) {
    // Parsing and re-emitting normalises the text, for example `{ "b": 1, "a": 2 }` is kept as
    // `{"a":2,"b":1}`; text that does not parse leaves the field empty without failing the load.
    auto compact = compact_json_text(*stored);
    if (compact && *compact != "null") value = std::move(compact);
  }
  return {};
}

// Reads the current row into `record`, stopping at the first failure.
template <class T>
Status record_from_row(const Row& row, T& record) {
  return std::apply(
      [&](const auto&... f) {
        int col = 0;
        Status result;
        ((result = result ? read_column(row, col, f, record) : result, ++col), ...);
        return result;
      },
      RecordFields<T>::fields);
}

// "SELECT <the fields' columns> FROM <table> ORDER BY <order>"
template <class T>
std::string select_query() {
  std::string sql = "SELECT ";
  std::apply(
      [&](const auto&... f) {
        std::size_t i = 0;
        ((sql += i++ != 0 ? ", " : "", sql += f.column), ...);
      },
      RecordFields<T>::fields);
  sql += " FROM ";
  sql += RecordFields<T>::table;
  sql += " ORDER BY ";
  sql += RecordFields<T>::order_by;
  return sql;
}

// Every row of T's table in load order.
template <class T>
Result<std::vector<T>> load_records(sqlite3* db) {
  // Built once per record type and kept for every later load.
  static const std::string query = select_query<T>();
  auto statement = Statement::prepare(db, query);
  if (!statement) return fail(statement.error());
  std::vector<T> list;
  // One Row serves the whole loop, since each step() makes the next row current on the same
  // statement.
  const Row row(*statement);
  int rc;
  while ((rc = statement->step()) == SQLITE_ROW) {
    list.emplace_back();
    // The record is filled in place; on failure the partly filled list is dropped and only the
    // error goes back.
    if (Status s = record_from_row(row, list.back()); !s) return fail(s.error());
  }
  // Any end other than SQLITE_DONE, such as SQLITE_BUSY, fails with the connection's latest error
  // text.
  if (rc != SQLITE_DONE) return fail(last_error(db));
  return list;
}

Status load_settings(sqlite3* db, Settings& settings) {
  // Keys not listed below, such as the built_month entries, are passed over, and a key that has no
  // row leaves its field as it was.
  auto statement = Statement::prepare(db, "SELECT key, value FROM settings");
  if (!statement) return fail(statement.error());
  const Row row(*statement);
  int rc;
  std::string key;
  std::string value;
  while ((rc = statement->step()) == SQLITE_ROW) {
    if (Status s = row.columns(key, value); !s) return s;
    // The boolean keys do not share one rule: footer_enabled and wizard_done are true for any text
    // but "0", while show_mini_calendars is true only for "1"; show_people_by becomes "id" for
    // anything but "name".
    if (key == "title_format") settings.titleFormat = value;
    else if (key == "subtitle") settings.subtitle = value;
    else if (key == "footer_enabled") settings.footerEnabled = value != "0";
    else if (key == "footer_format") settings.footerFormat = value;
    else if (key == "open_label") settings.openLabel = value;
    else if (key == "show_mini_calendars") settings.showMiniCalendars = value == "1";
    else if (key == "show_people_by") settings.showPeopleBy = value == "name" ? "name" : "id";
    else if (key == "paper") settings.paper = value;
    else if (key == "backup_folder") settings.backupFolder = value;
    else if (key == "last_offpc_backup_at") settings.lastOffpcBackupAt = value;
    else if (key == "offpc_reminder_days") settings.offpcReminderDays = parse_reminder_days(value);
    else if (key == "week_start") settings.weekStart = value;
    else if (key == "wizard_done") settings.wizardDone = value != "0";
  }
  if (rc != SQLITE_DONE) return fail(last_error(db));
  return {};
}

// Moves the loaded list into the dataset, or passes on the load's error.
template <class T>
Status take(Result<std::vector<T>> loaded, std::vector<T>& out) {
  if (!loaded) return fail(loaded.error());
  out = std::move(*loaded);
  return {};
}

}  // namespace

// Traces: "+7" gives 7 and "-3" gives -3; "", "+", "+-5" and "1x" give 14; twenty nines pass the
// digit check but overflow in from_chars, so they also give 14.
std::int64_t parse_reminder_days(std::string_view text) {
  constexpr std::int64_t kDefault = 14;
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return kDefault;
  for (char c : digits) {
    if (c < '0' || c > '9') return kDefault;
  }
  // from_chars takes a leading '-' but no '+'.
  std::string_view number = !text.empty() && text.front() == '+' ? text.substr(1) : text;
  std::int64_t value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return kDefault;
  return value;
}

// Public entry points over the shared loader for the tables that are also read one at a time.
Result<std::vector<Assignment>> load_assignments(sqlite3* db) { return load_records<Assignment>(db); }
Result<std::vector<WeekdayRule>> load_weekday_rules(sqlite3* db) { return load_records<WeekdayRule>(db); }
Result<std::vector<TimeOffType>> load_time_off_types(sqlite3* db) { return load_records<TimeOffType>(db); }
Result<std::vector<TimeOff>> load_time_off(sqlite3* db) { return load_records<TimeOff>(db); }
Result<std::vector<ScheduleEvent>> load_events(sqlite3* db) { return load_records<ScheduleEvent>(db); }
Result<std::vector<EventException>> load_event_exceptions(sqlite3* db) { return load_records<EventException>(db); }
Result<std::vector<DayOverride>> load_day_overrides(sqlite3* db) { return load_records<DayOverride>(db); }

// Each table is read only if every earlier step succeeded, so `s` carries the first error through
// to the end.
Result<Dataset> load_dataset(sqlite3* db) {
  Dataset d;
  Status s = load_settings(db, d.settings);
  if (s) s = take(load_records<Person>(db), d.people);
  if (s) s = take(load_records<Shift>(db), d.shifts);
  if (s) s = take(load_records<Rotation>(db), d.rotations);
  if (s) s = take(load_assignments(db), d.assignments);
  if (s) s = take(load_weekday_rules(db), d.weekdayRules);
  if (s) s = take(load_time_off_types(db), d.timeOffTypes);
  if (s) s = take(load_time_off(db), d.timeOff);
  if (s) s = take(load_events(db), d.events);
  if (s) s = take(load_event_exceptions(db), d.eventExceptions);
  if (s) s = take(load_day_overrides(db), d.overrides);
  if (!s) return fail(s.error());
  return d;
}

}  // namespace dv
