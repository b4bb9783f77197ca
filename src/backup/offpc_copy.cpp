#include "backup/offpc_copy.hpp"

#include <chrono>
#include <system_error>

#include "backup/copies.hpp"
#include "base/file_sync.hpp"
#include "base/local_time.hpp"
#include "base/os_error.hpp"
#include "repo/dataset_save.hpp"

namespace dv {

namespace fs = std::filesystem;
using std::chrono::system_clock;

Result<OffpcTarget> offpc_target(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  const std::string name = "dovanta-" + format_local(system_clock::now(), "%Y-%m-%d_%H%M%S") + ".sqlite";
  return OffpcTarget{folder / name, name, rfc3339_local(system_clock::now())};
}

Status write_offpc_copy(sqlite3* db, const std::string& folder, const OffpcTarget& target) {
  if (Status s = upsert_setting(db, "backup_folder", folder); !s) return fail(s.error());
  if (Status s = upsert_setting(db, "last_offpc_backup_at", target.at); !s) return fail(s.error());
  if (Status s = vacuum_into(db, target.file); !s) return fail(s.error());
  if (std::error_code synced = sync_file(target.file)) return fail(os_error_text(synced));
  return {};
}

}  // namespace dv
