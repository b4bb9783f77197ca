// The record tables of a freshly migrated file match the records' field lists: the same
// columns in the same order, INTEGER for numbers and flags, TEXT for texts, and NOT NULL
// exactly where the member is not optional.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "repo/record_fields.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

template <class C, class V>
V value_type_of(V C::*);
template <class V>
struct Stored {
  static constexpr bool optional = false;
  static constexpr bool text = std::is_same_v<V, std::string>;
};
template <class V>
struct Stored<std::optional<V>> {
  static constexpr bool optional = true;
  static constexpr bool text = Stored<V>::text;
};

std::string column_text(std::string_view column, bool text, bool optional) {
  return std::string(column) + (text ? " TEXT" : " INTEGER") + (optional ? "" : " NOT NULL");
}
template <auto Member>
std::string column_text(const Field<Member>& f) {
  using V = Stored<decltype(value_type_of(Member))>;
  return column_text(f.column, V::text, V::optional);
}
template <auto Member>
std::string column_text(const JsonTextField<Member>& f) {
  return column_text(f.column, true, true);
}

// "column TYPE[ NOT NULL]" for each field of T, in order.
template <class T>
std::vector<std::string> columns_from_fields() {
  std::vector<std::string> columns;
  std::apply([&](const auto&... f) { (columns.push_back(column_text(f)), ...); }, RecordFields<T>::fields);
  return columns;
}

// The same for the table's columns in the file. An integer primary key cannot be NULL; one
// that the record does not carry is assigned by SQLite and left out.
std::vector<std::string> columns_in_file(sqlite3* db, std::string_view table, const std::vector<std::string>& listed) {
  auto info = Statement::prepare(db, "PRAGMA table_info(" + std::string(table) + ")");
  EXPECT_TRUE(info.ok());
  std::vector<std::string> columns;
  while (info.ok() && info->step() == SQLITE_ROW) {
    const std::string name = info->column_text(1);
    const bool primary_key = info->column_int(5) != 0;
    const bool listed_name = std::any_of(listed.begin(), listed.end(),
                                         [&](const std::string& c) { return c.starts_with(name + " "); });
    if (primary_key && !listed_name) continue;
    const bool not_null = info->column_int(3) != 0 || primary_key;
    columns.push_back(name + " " + info->column_text(2) + (not_null ? " NOT NULL" : ""));
  }
  return columns;
}

template <class... T>
void expect_tables_match_fields(sqlite3* db) {
  (
      [&] {
        SCOPED_TRACE(std::string(RecordFields<T>::table));
        const std::vector<std::string> listed = columns_from_fields<T>();
        EXPECT_EQ(columns_in_file(db, RecordFields<T>::table, listed), listed);
      }(),
      ...);
}

TEST(RecordFields, TablesOfANewFileHoldTheListedFields) {
  test::TempDir dir;
  Connection db = test::open_migrated(dir.path() / "rostavo.sqlite");
  expect_tables_match_fields<Person, Shift, Rotation, Assignment, WeekdayRule, TimeOffType, TimeOff, ScheduleEvent,
                             EventException, DayOverride>(db.get());
}

}  // namespace
}  // namespace dv
