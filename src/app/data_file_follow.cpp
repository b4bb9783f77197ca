/*
 * Switches the open connection to the file now at the data file's path when the file under it has
 * moved, writing the open schedule into that file first. For an in-memory store, an unmoved file
 * or a store that needs a restore, it returns false without opening anything. On any failure the
 * old connection stays, and refuse logs only when the log line differs from the one kept in
 * store.data_file_failure_logged. A successful switch clears that record and drops the read-ahead
 * state text.
 */
#include "app/data_file_follow.hpp"

#include <string>

#include "app/app_store.hpp"
#include "app/data_folder.hpp"
#include "app/open_database.hpp"
#include "base/file_steps.hpp"
#include "base/log.hpp"
#include "repo/schedule_carry.hpp"

namespace dv {

namespace {

// The failure as the command replies with it; its log line once, until it changes or ends.
Error refuse(AppStore& store, const std::string& reply, const std::string& log_line) {
  // Comparing with the last logged line keeps a failure that repeats on every command to one log
  // entry, while a different failure is logged again.
  if (store.data_file_failure_logged != log_line) {
    append_log(store.data_dir, log_line);
    store.data_file_failure_logged = log_line;
  }
  return fail(reply);
}

}  // namespace

Result<bool> follow_data_file(AppStore& store, Connection& db) {
  if (!db || is_in_memory(db.get()) || !file_has_moved(db.get()) || store.read_needs_restore()) return false;
  const std::filesystem::path path = store.data_dir / kDatabaseFileName;
  const bool deleted = !anything_at(path);
  // Deleted versus replaced changes only the wording of the reply and the log; both cases open the
  // path the same way.
  const std::string what = deleted ? "deleted" : "replaced";
  const std::string happened = "the schedule file was " + what + " while open";

  CheckedDataFile file = open_checked_data_file(path);
  if (file.failure) {
    const std::string why = deleted ? "no new one could be made" : "the file now there cannot be used";
    return refuse(store, "The schedule file was " + what + ", and " + why + ": " + *file.failure,
                  happened + "; " + why + ": " + file.log_line);
  }
  const Result<CarriedSchedule> carried = carry_schedule(db.get(), file.db.get());
  if (!carried) {
    return refuse(store,
                  "The schedule file was " + what + ", and the schedule could not be written into the new file: " +
                      carried.error(),
                  happened + "; the schedule could not be written into the file now there: " + carried.error());
  }
  db = std::move(file.db);
  // The read-ahead text was read from the old file, so load_state must not answer with it.
  store.state_read_ahead.reset();
  store.data_file_failure_logged.clear();
  append_log(store.data_dir,
             happened + (deleted ? "; made it again" : "; opened the file now there") +
                 " and wrote the open schedule into it (saved months written: " +
                 std::to_string(carried->months_written) + ", kept from that file: " +
                 std::to_string(carried->months_kept) + ")");
  return true;
}

}  // namespace dv
