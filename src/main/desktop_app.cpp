#include "main/desktop_app.hpp"

#include <utility>

#include "app/app_store.hpp"
#include "base/log.hpp"
#include "shell/policy/page_leave.hpp"
#include "store/db.hpp"

namespace dv {

DesktopApp::DesktopApp(WorkerPool& worker_pool, shell::PathScope& opener_scope, PdfHost pdf_host,
                       bool data_folder_made_by_lock)
    : opener_scope_(opener_scope),
      pdf_host_(std::move(pdf_host)),
      data_folder_made_by_lock_(data_folder_made_by_lock),
      commands_(worker_pool) {}

void DesktopApp::setup(const std::filesystem::path& documents) {
  store_ = setup_hook(documents, data_folder_made_by_lock_);
  // The window's page takes a while to start; the data it asks for first is read meanwhile.
  commands_.read_state_ahead(store_);
  // The opener may open and show files in the data folder (saved PDFs add their own folders).
  if (store_) opener_scope_.allow_folder(store_->data_dir);
}

bool DesktopApp::invoke(std::string_view command, std::string_view args_json, const Responder& respond) {
  return commands_.dispatch(store_, command, args_json, respond, pdf_host_);
}

void DesktopApp::on_run_event(RunEvent event) {
  if (event == RunEvent::Exit && pdf_host_.jobs) {
    // The window has gone: a command whose print had ended may still be putting its file in place.
    if (!ending_soon_) pdf_host_.jobs->wait_until_idle(kPdfJobsExitWait);
    pdf_host_.jobs->remove_files();
  }
  const bool close_backup_written = commands_.on_run_event(store_, event);
  // Said last, so that a second signal that came during the close backup is told too.
  if (event == RunEvent::Exit && ending_soon_) log(shell::second_signal_line(close_backup_written));
}

void DesktopApp::log(std::string_view message) {
  if (store_) append_log(store_->data_dir, message);
}

void DesktopApp::end_soon() {
  if (ending_soon_.exchange(true)) return;
  // One more busy wait at most, shared by the saves still to run and the close backup.
  end_busy_waits_by(std::chrono::steady_clock::now() + kBusyWait);
  if (pdf_host_.jobs) pdf_host_.jobs->cut_waits();
}

}  // namespace dv
