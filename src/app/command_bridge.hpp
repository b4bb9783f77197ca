// The application's side of the bridge: the start-up hook and the command dispatcher, with the
// data-file thread it owns. Nothing here touches GTK or WebKit.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/app_port.hpp"
#include "base/worker_pool.hpp"
#include "pdf/save_schedule_pdf.hpp"

namespace dv {

struct AppStore;

// Start-up hook, on the main thread once the window exists: settles the data folder in
// `documents` and opens the database. Never fails; the fallback start is part of it.
// `data_folder_made_by_lock`: see move_legacy_folder.
std::shared_ptr<AppStore> setup_hook(const std::filesystem::path& documents, bool data_folder_made_by_lock = false);

// Runs the commands of the table. A command that waits long runs on `worker_pool`, which is
// shared with others and must outlive the dispatcher; the data-file commands run where each
// entry point says. Every entry point is called on the main thread.
class CommandDispatcher {
 public:
  explicit CommandDispatcher(WorkerPool& worker_pool);
  // Runs the data-file commands already posted, then ends the data-file thread.
  ~CommandDispatcher();
  CommandDispatcher(const CommandDispatcher&) = delete;
  CommandDispatcher& operator=(const CommandDispatcher&) = delete;

  // Returns false when no command has this name (the shell then rejects the call with its
  // unknown-command text); otherwise `respond` is called once, now or later. The data-file
  // commands run on the calling thread. `pdf_host` is the shell's side of the PDF command (none
  // without a window); it is copied for a command that runs later.
  bool invoke(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args_json,
              const Responder& respond, const PdfHost& pdf_host = PdfHost{});

  // The program's way: the same commands, but those that read or write the data file run one at
  // a time, in the order they arrive, on the data-file thread, so a whole-dataset save never
  // holds up the window. Replies, refusals and their order stay those of `invoke`.
  bool dispatch(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args_json,
                const Responder& respond, const PdfHost& pdf_host = PdfHost{});

  // Reads on the data-file thread, ahead of the page's first call, what `load_state` will answer.
  void read_state_ahead(const std::shared_ptr<AppStore>& store);

  // Acts on the exit event only: once every command handed to `dispatch` has ended, the close
  // backup. Whether a close backup was written.
  bool on_run_event(const std::shared_ptr<AppStore>& store, RunEvent event);

 private:
  // Waits until every command posted to the data-file thread so far has ended.
  void wait_for_commands();

  WorkerPool& worker_pool_;
  // The one thread that runs the data-file commands for `dispatch`, in the order they were posted.
  WorkerPool data_file_thread_{1};
};

}  // namespace dv
