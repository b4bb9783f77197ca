#include "backup/offpc_copy.hpp"

#include <cerrno>
#include <chrono>
#include <system_error>

#include "backup/copies.hpp"
#include "base/chosen_file.hpp"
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
  // The copy is made in a new file of its own and written only through it: a link or FIFO put
  // at the name is never followed or opened.
  int error_number = 0;
  const Result<FileDescriptor> file = create_new_file(target.file, error_number);
  if (!file) return fail(error_number == EEXIST ? "backup already exists: " + target.file.string() : file.error());
  // The copy carries the folder and the time it records; the open database gets them only once
  // the copy is written and synced, so a copy that failed never silences the reminder.
  const auto record = [&](sqlite3* into) -> Status {
    if (Status s = upsert_setting(into, "backup_folder", folder); !s) return fail(s.error());
    if (Status s = upsert_setting(into, "last_offpc_backup_at", target.at); !s) return fail(s.error());
    return {};
  };
  const Result<std::string> image = vacuum_image(db, record);
  if (!image) return fail(image.error());
  if (Status written = write_and_sync(*file, *image); !written) return written;
  if (!still_names(target.file, *file)) return fail("The copy was moved away while it was written: " + target.file.string());
  (void)sync_folder(target.file.parent_path().empty() ? fs::path(".") : target.file.parent_path());
  return record(db);
}

}  // namespace dv
