#include "backup/offpc_copy.hpp"

#include <cerrno>
#include <chrono>
#include <system_error>

#include "backup/copies.hpp"
#include "base/chosen_file.hpp"
#include "base/local_time.hpp"
#include "base/os_error.hpp"
#include "base/replacement_file.hpp"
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
  // The copy is written into a new file of the program's own in the chosen folder (a link or FIFO
  // there is never followed or opened), and takes its dated name only once it is whole and synced,
  // never from anything standing there: a copy that fails leaves no file under a copy's name, and
  // its own file goes with it.
  const fs::path chosen = target.file.has_parent_path() ? target.file.parent_path() : fs::path(".");
  Result<ReplacementFile> file = ReplacementFile::create_in(chosen, 0600);
  if (!file) return fail(file.error());
  // The copy carries the folder and the time it records; the open database gets them only once
  // the copy is in place, so a copy that failed never silences the reminder.
  const auto record = [&](sqlite3* into) -> Status {
    if (Status s = upsert_setting(into, "backup_folder", folder); !s) return fail(s.error());
    if (Status s = upsert_setting(into, "last_offpc_backup_at", target.at); !s) return fail(s.error());
    return {};
  };
  const Result<std::string> image = vacuum_image(db, record);
  if (!image) return fail(image.error());
  if (Status written = write_and_sync(*file->descriptor(), *image); !written) return written;
  int error_number = 0;
  if (Status placed = file->place_as_new(target.name, error_number); !placed) {
    return fail(error_number == EEXIST ? "backup already exists: " + target.file.string() : placed.error());
  }
  return record(db);
}

}  // namespace dv
