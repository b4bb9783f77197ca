// RAII handles over SQLite: connections, prepared statements and transactions.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dv {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Flags of the program's read-write connection (and of its in-memory stand-in).
inline constexpr int kReadWriteFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// How long a statement waits for a lock that another connection holds before it fails.
inline constexpr std::chrono::milliseconds kBusyWait{5000};

// Opens `path` with `flags`, a busy wait of kBusyWait and extended result codes.
// The failure is SQLite's error text.
Result<Connection> open_connection(const std::string& path, int flags);

// Opens a data file of the program (a schedule database in the data folder) with
// kReadWriteFlags. When nothing stands at `path`, the program makes the empty file itself first,
// private (0600), so that SQLite never makes it with the umask's mode; SQLite gives its journal
// the data file's mode.
Result<Connection> open_data_file(const std::filesystem::path& path);

// Whether the file the connection has open is no longer the file at its path: another program
// renamed something over it, moved it or deleted it (one stat of the path). SQLite then refuses
// every write on the connection, for good. False for a database in memory.
bool file_has_moved(sqlite3* db);

// From now on every connection's wait for a lock ends by `until` at the latest (the program must
// end soon): a wait under way ends then, and a later one fails at once once it has passed. Any
// thread; time_point::max() lifts the limit.
void end_busy_waits_by(std::chrono::steady_clock::time_point until);

// Whether the connection's main database lives in memory only (it has no file).
bool is_in_memory(sqlite3* db);

// SQLite's message for the connection's last error.
std::string last_error(sqlite3* db);

// Runs one or more statements without parameters.
Status exec(sqlite3* db, const char* sql);

class Statement {
 public:
  static Result<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  // Parameters are numbered from 1.
  void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_.get(), index, value); }
  void bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(int index, const std::optional<std::string>& text) {
    if (text) bind(index, std::string_view(*text)); else bind_null(index);
  }
  void bind(int index, const std::optional<std::int64_t>& value) {
    if (value) bind(index, *value); else bind_null(index);
  }
  void bind_null(int index) { sqlite3_bind_null(stmt_.get(), index); }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(stmt_.get()); }
  // Steps to the end; the failure is SQLite's text.
  Status run();
  void reset() {
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
  }

  int column_type(int col) const { return sqlite3_column_type(stmt_.get(), col); }
  bool is_null(int col) const { return column_type(col) == SQLITE_NULL; }
  std::int64_t column_int(int col) const { return sqlite3_column_int64(stmt_.get(), col); }
  std::string column_text(int col) const;

  sqlite3_stmt* get() const { return stmt_.get(); }
  sqlite3* db() const { return sqlite3_db_handle(stmt_.get()); }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  explicit Statement(sqlite3_stmt* s) : stmt_(s) {}
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// BEGIN DEFERRED on construction; ROLLBACK on destruction unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(sqlite3* db);
  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace dv
