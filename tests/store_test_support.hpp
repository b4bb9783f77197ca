// Helpers of the dataset store tests: fixtures, databases with the current schema, table rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "repo/record_json.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace dv::test {

// A shared fixture's text without its trailing line break.
inline std::string fixture_text(const std::string& name) {
  std::ifstream in(std::filesystem::path(DOVANTA_SOURCE_DIR) / "testdata" / name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

inline Dataset fixture_dataset(const std::string& name) {
  auto dataset = read_dataset_text(fixture_text(name));
  EXPECT_TRUE(dataset.ok()) << (dataset.ok() ? "" : dataset.error());
  return dataset.ok() ? *dataset : Dataset{};
}

inline Connection open_file(const std::filesystem::path& path) {
  auto db = open_connection(path.string(), kReadWriteFlags);
  EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error());
  return db.ok() ? std::move(*db) : Connection();
}

// A database file at `path` brought up to the current schema, foreign keys on.
inline Connection open_migrated(const std::filesystem::path& path) {
  Connection db = open_file(path);
  EXPECT_TRUE(exec(db.get(), "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;").ok());
  const Status migrated = run_migrations(db.get());
  EXPECT_TRUE(migrated.ok()) << migrated.error();
  return db;
}

// The first column of the first row of `sql` as text ("<none>" without a row, "<null>" for NULL).
inline std::string query_text(sqlite3* db, const std::string& sql) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return "<error: " + statement.error() + ">";
  if (statement->step() != SQLITE_ROW) return "<none>";
  return statement->is_null(0) ? "<null>" : statement->column_text(0);
}

// Every row of `sql`, columns joined by "|", rows by "\n".
inline std::string query_rows(sqlite3* db, const std::string& sql) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return "<error: " + statement.error() + ">";
  std::string out;
  while (statement->step() == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement->get()); ++c) {
      if (c != 0) out += "|";
      out += statement->is_null(c) ? "<null>" : statement->column_text(c);
    }
    out += "\n";
  }
  return out;
}

}  // namespace dv::test
