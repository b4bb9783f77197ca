#include "app/own_files.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

#include "backup/close_backup.hpp"
#include "base/log.hpp"
#include "base/private_files.hpp"

namespace dv {

namespace fs = std::filesystem;

namespace {

// Makes private the files in `folder` whose names begin with one of `prefixes`.
void make_private_in(const fs::path& folder, std::initializer_list<std::string_view> prefixes) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (std::string_view prefix : prefixes) {
      if (name.rfind(prefix, 0) == 0) {
        make_file_private(it->path());
        break;
      }
    }
  }
}

}  // namespace

void make_own_files_private(const fs::path& data_dir) {
  // "rostavo": the data file, its journal and the damaged files a restore keeps aside; ".restore-":
  // the copies a restore makes.
  make_private_in(data_dir, {"rostavo", ".restore-"});
  make_private_in(data_dir / kBackupFolderName, {kCloseBackupName});
  make_private_in(data_dir / kLogFolderName, {kLogFileName});
}

}  // namespace dv
