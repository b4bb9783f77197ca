#include "backup/damaged_file_swap.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "backup/copies.hpp"
#include "backup/restore.hpp"
#include "base/file_steps.hpp"
#include "base/file_sync.hpp"
#include "base/local_time.hpp"
#include "base/log.hpp"
#include "base/os_error.hpp"
#include "base/utf8_text.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

// The files SQLite keeps beside a database; a stale one must never meet a new database file.
constexpr std::string_view kCompanions[] = {"-journal", "-wal", "-shm"};

// A name in the data folder for the damaged file that nothing else uses.
fs::path unused_aside_name(const fs::path& data_dir) {
  const std::string stamp = format_local_now("%Y-%m-%d_%H%M%S");
  fs::path candidate = data_dir / ("rostavo-damaged-" + stamp + ".sqlite");
  const auto taken = [](const fs::path& name) {
    if (anything_at(name)) return true;
    for (std::string_view suffix : kCompanions) {
      if (anything_at(with_suffix(name, suffix))) return true;
    }
    return false;
  };
  for (int n = 2; taken(candidate); ++n) {
    candidate = data_dir / ("rostavo-damaged-" + stamp + "-" + std::to_string(n) + ".sqlite");
  }
  return candidate;
}

// Moves the damaged file and its companions aside, and back again.
class SetAside {
 public:
  SetAside(fs::path live, fs::path aside) : live_(std::move(live)), aside_(std::move(aside)) {}

  // Moves whatever stands under the live names; nothing there is nothing to move.
  Status move_aside() {
    std::error_code ec;
    if (anything_at(live_)) {
      fs::rename(live_, aside_, ec);
      if (ec) return fail(os_error_text(ec));
      moved_.push_back("");
    }
    for (std::string_view suffix : kCompanions) {
      if (!anything_at(with_suffix(live_, suffix))) continue;
      fs::rename(with_suffix(live_, suffix), with_suffix(aside_, suffix), ec);
      if (ec) {
        const std::string text = os_error_text(ec);
        put_back();
        return fail(text);
      }
      moved_.emplace_back(suffix);
    }
    return {};
  }

  bool moved_any() const { return !moved_.empty(); }

  // Whatever now stands under the live names is the restore's and goes; what was moved returns.
  void put_back() {
    std::error_code ignored;
    remove_quietly(live_);
    for (std::string_view suffix : kCompanions) remove_quietly(with_suffix(live_, suffix));
    for (const std::string& suffix : moved_) fs::rename(with_suffix(aside_, suffix), with_suffix(live_, suffix), ignored);
    moved_.clear();
  }

 private:
  fs::path live_;
  fs::path aside_;
  std::vector<std::string> moved_;  // suffixes moved, "" for the file itself
};

}  // namespace

std::optional<fs::path> damaged_database_file(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (file == nullptr || *file == '\0') return std::nullopt;
  Result<Statement> check = Statement::prepare(db, "PRAGMA quick_check");
  if (check && check->step() == SQLITE_ROW && check->column_text(0) == "ok") return std::nullopt;
  return fs::path(file);
}

Status restore_by_swap(const fs::path& data_dir, Connection& connection, const fs::path& live, sqlite3* source) {
  const fs::path aside = unused_aside_name(data_dir);
  SetAside damaged(live, aside);
  if (Status moved = damaged.move_aside(); !moved) return moved;

  Result<Connection> fresh = open_data_file(live);
  if (!fresh) {
    damaged.put_back();
    return fail(fresh.error());
  }
  (void)exec(fresh->get(), "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;");
  Status restored = copy_database_into(fresh->get(), source);
  if (restored) restored = check_restored(fresh->get());
  if (!restored) {
    fresh->reset();
    damaged.put_back();
    return restored;
  }
  (void)sync_file(live);
  (void)sync_folder(live.parent_path());
  connection = std::move(*fresh);  // closes the connection to the damaged file, now aside
  if (damaged.moved_any()) append_log(data_dir, "damaged schedule kept as " + path_text(aside));
  return {};
}


}  // namespace dv
