// Keeps a dataset save that the page queued before a restore or an off-PC copy from writing the
// page's older data over what that command just wrote. Both commands run outside the page's save
// queue and the page reloads after them; until that reload (the next successful `load_state`):
//   - after a restore, dataset and month saves are refused, so the restored content stays;
//   - after an off-PC copy, a dataset save keeps the two settings rows that the copy wrote
//     ("backup_folder", "last_offpc_backup_at") instead of the page's older values.
#pragma once

#include <optional>
#include <string>

namespace dv {

inline constexpr const char* kReloadBeforeSaving = "The schedule was restored. Reload it before saving.";

struct OffpcRows {
  std::string folder;
  std::string at;
};

struct ReloadGuard {
  bool restored = false;            // a restore succeeded since the last load
  std::optional<OffpcRows> offpc;   // an off-PC copy succeeded since the last load
};

}  // namespace dv
