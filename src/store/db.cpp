/*
 * Implements the SQLite helpers: opening connections with a shared busy handler, running plain
 * SQL, and the Statement and Transaction wrappers. Every connection opened here gets
 * wait_while_busy. Its overall limit is held in one atomic, which end_busy_waits_by can pull in
 * from any thread.
 */
#include "store/db.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include "base/private_files.hpp"

namespace dv {

namespace {

using Clock = std::chrono::steady_clock;

// Holds the global limit as steady-clock ticks; the maximum value means no limit.
std::atomic<Clock::rep> busy_waits_end{std::numeric_limits<Clock::rep>::max()};

// SQLite's own busy time-out, with its pauses, that also ends at the limit of end_busy_waits_by.
// A connection is used by one thread at a time, and a thread waits for one lock at a time.
int wait_while_busy(void*, int count) {
  static constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  thread_local Clock::time_point began;
  const Clock::time_point now = Clock::now();
  // SQLite passes 0 on the first call of each new wait, so began marks that wait's start for the
  // current thread.
  if (count == 0) began = now;
  const Clock::time_point end = std::min(began + kBusyWait, Clock::time_point(Clock::duration(busy_waits_end.load())));
  if (now >= end) return 0;
  // Calls beyond the table reuse its last pause: count 3 sleeps 10 ms, and count 20 sleeps 100 ms.
  // The sleep is cut short to end at the limit, and once the limit is reached, returning 0 makes
  // SQLite give up with SQLITE_BUSY.
  const auto pause = std::chrono::milliseconds(kPausesMs[std::min<std::size_t>(count, std::size(kPausesMs) - 1)]);
  std::this_thread::sleep_for(std::min<Clock::duration>(pause, end - now));
  return 1;
}

}  // namespace

void end_busy_waits_by(std::chrono::steady_clock::time_point until) { busy_waits_end.store(until.time_since_epoch().count()); }

Result<Connection> open_connection(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The handle is wrapped before rc is checked, so a handle SQLite returns along with an error is
  // still closed; its message is read before the return.
  Connection db(raw);
  if (rc != SQLITE_OK) {
    std::string text = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return fail(std::move(text));
  }
  sqlite3_busy_handler(db.get(), &wait_while_busy, nullptr);
  sqlite3_extended_result_codes(db.get(), 1);
  return db;
}

Result<Connection> open_data_file(const std::filesystem::path& path) {
  int ignored = 0;  // something there already (EEXIST) is SQLite's to open; any other failure is its to report
  (void)create_private_file(path, ignored);
  return open_connection(path.string(), kReadWriteFlags);
}

bool file_has_moved(sqlite3* db) {
  int moved = 0;
  return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool is_in_memory(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  return file == nullptr || *file == '\0';
}

std::string last_error(sqlite3* db) { return sqlite3_errmsg(db); }

Status exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : last_error(db);
    sqlite3_free(message);
    return fail(std::move(text));
  }
  return {};
}

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    // sqlite3_finalize accepts a null statement, so this is harmless when nothing was prepared.
    sqlite3_finalize(raw);
    return fail(last_error(db));
  }
  return Statement(raw);
}

Status Statement::run() {
  int rc;
  while ((rc = step()) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return fail(last_error(db()));
  return {};
}

std::string Statement::column_text(int col) const {
  const auto* text = sqlite3_column_text(stmt_.get(), col);
  const int size = sqlite3_column_bytes(stmt_.get(), col);
  // A NULL column reads as an empty string, so use is_null to tell the two apart. The length comes
  // from the byte count, so embedded zero bytes are kept.
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

Result<Transaction> Transaction::begin(sqlite3* db) {
  if (auto s = exec(db, "BEGIN DEFERRED"); !s) return fail(s.error());
  return Transaction(db);
}

Transaction::~Transaction() {
  // Errors from the rollback are ignored; db_ is null after a successful commit or a move.
  if (db_ != nullptr) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
  if (auto s = exec(db_, "COMMIT"); !s) return s;  // still open: the destructor rolls back
  db_ = nullptr;
  return {};
}

}  // namespace dv
