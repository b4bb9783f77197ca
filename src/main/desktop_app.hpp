// The application as the program hands it to the shell: the data store opened at start-up, the
// commands with their data-file thread, the PDF command's desktop side, and the opener's scope
// widened to the data folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"
#include "base/app_port.hpp"
#include "base/worker_pool.hpp"
#include "pdf/save_schedule_pdf.hpp"
#include "shell/opener_plugin.hpp"

namespace dv {

class DesktopApp final : public Application {
 public:
  // `worker_pool` and `opener_scope` must outlive the application. `data_folder_made_by_lock`:
  // the program's lock made the data folder for this start (the legacy move may still fill it).
  DesktopApp(WorkerPool& worker_pool, shell::PathScope& opener_scope, PdfHost pdf_host,
             bool data_folder_made_by_lock = false);

  void setup(const std::filesystem::path& documents) override;
  bool invoke(std::string_view command, std::string_view args_json, const Responder& respond) override;
  // The exit: the PDF commands under way put their files in place (waited for a little, after a
  // second signal not at all) or their new files are removed; then the close backup.
  void on_run_event(RunEvent event) override;
  void log(std::string_view message) override;
  void end_soon() override;

 private:
  shell::PathScope& opener_scope_;
  const PdfHost pdf_host_;
  const bool data_folder_made_by_lock_;
  std::shared_ptr<AppStore> store_;
  CommandDispatcher commands_;
  std::atomic<bool> ending_soon_{false};
};

}  // namespace dv
