// The bodies of the commands through which the page starts, loads its whole state and writes it
// back. Each applies the application state's refusals, then works under the database lock.
// Replies are JSON texts.
#pragma once

#include <string>

#include "app/commands_reload_guard.hpp"
#include "base/result.hpp"
#include "repo/records.hpp"
#include "repo/saved_months.hpp"

namespace dv {

struct AppStore;

inline constexpr const char* kNeedsRestoreLoad = "The schedule file needs to be restored.";
inline constexpr const char* kRestoreBeforeSaving = "Restore the schedule before saving.";

// InitResult: {"dataDir","corrupt","closeBackup","error","offerCloseBackup"}. Never fails.
// The database lock is taken only to see whether the file holds any records (no offer while
// the lock is poisoned or a restore is needed).
std::string init_app(AppStore& store);

// LoadStateResult: {"data": the dataset, "months": saved months by ascending month}. The text
// read ahead by `read_state_ahead`, when the store still holds it.
Result<std::string> load_state(AppStore& store, ReloadGuard& guard);

// Reads the text `load_state` answers into `store.state_read_ahead`, so that the page's first
// load at start does not wait for the database; a failure leaves nothing there (the load then
// reads and fails itself).
void read_state_ahead(AppStore& store);

// Replaces the dataset (and every saved month with clear_months). skip_backup has no effect.
Status save_dataset_cmd(AppStore& store, ReloadGuard& guard, Dataset data, bool clear_months, bool skip_backup);

Status save_month_cmd(AppStore& store, ReloadGuard& guard, const SavedMonth& saved);

// An array of zero or one BackupInfo: the close backup.
std::string list_backups(AppStore& store);

}  // namespace dv
