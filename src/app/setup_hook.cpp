// The start-up hook: settles the data folder (with the one-time legacy move) and opens the
// database; when the move fails, the program starts on an empty in-memory database that
// needs a restore, with the failure as its start-up message.
#include <cstdio>
#include <cstdlib>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"
#include "app/legacy_move.hpp"
#include "app/open_database.hpp"
#include "base/log.hpp"

namespace dv {

std::shared_ptr<AppStore> setup_hook(const std::filesystem::path& documents, bool data_folder_made_by_lock) {
  Result<std::filesystem::path> data_dir = move_legacy_folder(documents, data_folder_made_by_lock);
  if (data_dir) return open_database(*data_dir);

  const std::filesystem::path fallback_dir = documents / kDataFolderName;
  append_log(fallback_dir, data_dir.error());
  Result<Connection> memory = open_connection(":memory:", kReadWriteFlags);
  if (!memory) {
    std::fprintf(stderr, "memory database: %s\n", memory.error().c_str());
    std::exit(101);
  }
  return std::make_shared<AppStore>(fallback_dir, std::move(*memory), data_dir.error(), true);
}

}  // namespace dv
