#include "backup/close_backup.hpp"

#include <sys/stat.h>

#include <chrono>

#include "backup/content_check.hpp"
#include "backup/copies.hpp"
#include "base/file_steps.hpp"
#include "base/file_sync.hpp"
#include "base/local_time.hpp"
#include "base/os_error.hpp"
#include "base/private_files.hpp"
#include "base/utf8_text.hpp"
#include "repo/json_value.hpp"

namespace dv {

namespace fs = std::filesystem;

std::string backup_info_json(const BackupInfo& info) {
  std::string out = "{\"name\":";
  append_json_text(out, info.name);
  out += ",\"path\":";
  append_json_text(out, info.path);
  out += ",\"modifiedAt\":";
  if (info.modified_at) append_json_text(out, *info.modified_at); else out += "null";
  out += '}';
  return out;
}

std::optional<BackupInfo> close_backup_info(const fs::path& data_dir) {
  const fs::path file = data_dir / kBackupFolderName / kCloseBackupName;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  const auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                      std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  return BackupInfo{path_text(file.filename()), path_text(file), format_local(modified, "%Y-%m-%d %H:%M")};
}

namespace {

// Step 4: the copy must be readable, of a known schema, durable on disk, hold as many rows as
// the open database, and load: a copy whose dataset or saved months cannot be read would only
// replace the last good backup with a schedule nobody can open.
Status check_copy(sqlite3* db, const fs::path& copy) {
  if (Result<int> version = validate_backup_file(copy); !version) return fail(version.error());
  if (std::error_code synced = sync_file(copy)) return fail(os_error_text(synced));
  const Result<std::int64_t> open_total = table_signature(db);
  if (!open_total) return fail(open_total.error());
  const Result<std::int64_t> copy_total = file_signature(copy);
  if (!copy_total) return fail(copy_total.error());
  if (*open_total != *copy_total) return fail(std::string(kCopyMismatch));
  return file_content_loads(copy);
}

}  // namespace

Result<fs::path> close_backup(sqlite3* db, const fs::path& data_dir) {
  const fs::path folder = data_dir / kBackupFolderName;
  const fs::path target = folder / kCloseBackupName;
  const fs::path tmp = with_suffix(target, ".tmp");
  const fs::path previous = with_suffix(target, ".previous");
  std::error_code ec;
  (void)make_private_folders(folder, ec);
  if (ec) return fail(os_error_text(ec));
  remove_quietly(tmp);
  if (Status copied = vacuum_into(db, tmp); !copied) return fail(copied.error());
  if (Status checked = check_copy(db, tmp); !checked) {
    remove_quietly(tmp);
    return fail(checked.error());
  }
  remove_quietly(previous);
  if (fs::exists(target, ec)) {
    fs::rename(target, previous, ec);
    if (ec) return fail(os_error_text(ec));
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    std::error_code ignored;
    if (fs::exists(previous, ignored)) fs::rename(previous, target, ignored);
    return fail(os_error_text(ec));
  }
  // The rename has happened either way; a folder that cannot be synced leaves it to the system.
  (void)sync_folder(folder);
  remove_quietly(previous);
  return target;
}

}  // namespace dv
