/*
 * Saves one built schedule month and loads all saved months back. A SavedMonth is read from JSON
 * with its `built` value kept as compact text. save_month, in one transaction, replaces that
 * month's schedule_entry rows with the entries listed in `built`, upserts its month_state row, and
 * stores the whole SavedMonth JSON in a settings row keyed "built_month:<month>". load_months
 * rebuilds the months from those settings rows alone.
 */
#include "repo/saved_months.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "repo/record_json.hpp"
#include "store/db.hpp"

namespace dv {

namespace {

// Any JSON value is accepted for `built`; append_saved_month_json later writes this text back
// verbatim.
Status read_built(JsonValue value, SavedMonth& out) {
  out.built.clear();
  append_compact_json(out.built, value);
  return {};
}

// The entries of a built month: none when it is no object or has no "entries".
Result<std::vector<EntryIn>> entries_of(const std::string& built_json) {
  std::vector<EntryIn> entries;
  Result<JsonDocument> built = JsonDocument::parse(built_json);
  if (!built) return fail(built.error());
  const std::optional<JsonValue> list = find_member(built->root(), "entries");
  // A root that is no object, or has no "entries", gives an empty list, and saving then only
  // deletes the month's rows. An "entries" that is not an array of valid entries fails the save.
  if (!list) return entries;
  if (Status s = read_value(*list, entries); !s) return fail(s.error());
  return entries;
}

// A signed 32-bit decimal with an optional leading "+".
bool parse_i32(std::string_view text, std::int32_t& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  // The whole text must be consumed and fit 32 bits: "12a" and "99999999999" both fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

struct MonthBounds {
  std::string start;
  std::string end;
};

// Gives the half-open text range from the month's first day to the next month's first day. For
// example, "2024-12" gives "2024-12-01" and "2025-01-01".
Result<MonthBounds> month_bounds(const std::string& month) {
  const std::size_t dash = month.find('-');
  if (dash == std::string::npos) return fail("bad month");
  const std::size_t next = month.find('-', dash + 1);
  const std::string_view text(month);
  std::int32_t year = 0, number = 0;
  if (!parse_i32(text.substr(0, dash), year)) return fail("bad month");
  if (!parse_i32(text.substr(dash + 1, next == std::string::npos ? std::string_view::npos : next - dash - 1), number)) {
    return fail("bad month");
  }
  // Month 12 rolls over to January of the next year. The 64-bit year cannot overflow when year is
  // INT32_MAX.
  std::int64_t end_year = year, end_month = static_cast<std::int64_t>(number) + 1;
  if (number == 12) {
    end_year = static_cast<std::int64_t>(year) + 1;
    end_month = 1;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-01", static_cast<long long>(end_year),
                static_cast<long long>(end_month));
  return MonthBounds{month + "-01", buffer};
}

}  // namespace

// field() makes a key Optional only when its EntryIn member is a std::optional; every other key
// must be present.
Status read_value(JsonValue value, EntryIn& out) {
  static constexpr std::array fields{field<&EntryIn::date>("date"), field<&EntryIn::shiftId>("shiftId"),
                                     field<&EntryIn::personId>("personId"), field<&EntryIn::status>("status"),
                                     field<&EntryIn::source>("source")};
  return read_record(value, out, fields, "struct EntryIn");
}

Status read_value(JsonValue value, SavedMonth& out) {
  static constexpr std::array fields{field<&SavedMonth::month>("month"), field<&SavedMonth::builtAt>("builtAt"),
                                     field<&SavedMonth::frozen>("frozen"),
                                     FieldReader<SavedMonth>{"built", Presence::Required, &read_built}};
  return read_record(value, out, fields, "struct SavedMonth");
}

void append_saved_month_json(std::string& out, const SavedMonth& saved) {
  out += "{\"month\":";
  append_json_text(out, saved.month);
  out += ",\"builtAt\":";
  append_json_text(out, saved.builtAt);
  out += saved.frozen ? ",\"frozen\":true,\"built\":" : ",\"frozen\":false,\"built\":";
  out += saved.built;
  out += '}';
}

std::string saved_month_json(const SavedMonth& saved) {
  std::string out;
  append_saved_month_json(out, saved);
  return out;
}

Status write_month_rows(sqlite3* db, const SavedMonth& saved) {
  // The entries and the bounds are checked before any statement runs, so a bad `built` value or
  // month fails before the database is touched.
  Result<std::vector<EntryIn>> entries = entries_of(saved.built);
  if (!entries) return fail(entries.error());
  Result<MonthBounds> bounds = month_bounds(saved.month);
  if (!bounds) return fail(bounds.error());
  {
    // Deleting every entry dated in the range first turns the save into a replacement: a rebuilt
    // month keeps none of its earlier entries.
    Result<Statement> remove = Statement::prepare(db, "DELETE FROM schedule_entry WHERE date >= ?1 AND date < ?2");
    if (!remove) return fail(remove.error());
    remove->bind(1, std::string_view(bounds->start));
    remove->bind(2, std::string_view(bounds->end));
    if (Status s = remove->run(); !s) return s;
  }
  {
    Result<Statement> insert = Statement::prepare(
        db,
        "INSERT INTO schedule_entry (date, shift_id, person_id, status, source, built_at) VALUES (?1,?2,?3,?4,?5,?6)");
    if (!insert) return fail(insert.error());
    for (const EntryIn& entry : *entries) {
      insert->reset();
      insert->bind(1, std::string_view(entry.date));
      insert->bind(2, entry.shiftId);
      insert->bind(3, entry.personId);
      insert->bind(4, std::string_view(entry.status));
      insert->bind(5, std::string_view(entry.source));
      insert->bind(6, std::string_view(saved.builtAt));
      if (Status s = insert->run(); !s) return s;
    }
  }
  {
    Result<Statement> state = Statement::prepare(
        db,
        "INSERT INTO month_state (month, built_at, frozen) VALUES (?1,?2,?3) "
        "ON CONFLICT(month) DO UPDATE SET built_at = excluded.built_at, frozen = excluded.frozen");
    if (!state) return fail(state.error());
    state->bind(1, std::string_view(saved.month));
    state->bind(2, std::string_view(saved.builtAt));
    state->bind(3, std::int64_t{saved.frozen ? 1 : 0});
    if (Status s = state->run(); !s) return s;
  }
  {
    Result<Statement> row = Statement::prepare(
        db, "INSERT INTO settings (key, value) VALUES (?1,?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!row) return fail(row.error());
    // This prefix is what load_months selects with LIKE. Saving the same month again overwrites
    // its row.
    row->bind(1, std::string_view("built_month:" + saved.month));
    row->bind(2, std::string_view(saved_month_json(saved)));
    if (Status s = row->run(); !s) return s;
  }
  return {};
}

Status save_month(sqlite3* db, const SavedMonth& saved) {
  Result<Transaction> tx = Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (Status written = write_month_rows(db, saved); !written) return written;  // rolled back
  return tx->commit();
}

Result<SavedMonths> load_months(sqlite3* db) {
  Result<Statement> query = Statement::prepare(db, "SELECT key, value FROM settings WHERE key LIKE 'built_month:%'");
  if (!query) return fail(query.error());
  SavedMonths months;
  int rc;
  while ((rc = query->step()) == SQLITE_ROW) {
    Result<JsonDocument> value = JsonDocument::parse(query->column_text(1));
    if (!value) return fail(value.error());
    SavedMonth saved;
    // A stored value that fails to parse or read fails the whole load, not just that month.
    if (Status read = read_value(value->root(), saved); !read) return fail(read.error());
    std::string month = saved.month;
    // The map key is the month named inside the JSON, not the settings key. If two rows name the
    // same month, the row stepped last wins.
    months.insert_or_assign(std::move(month), std::move(saved));
  }
  if (rc != SQLITE_DONE) return fail(last_error(db));
  return months;
}

}  // namespace dv
