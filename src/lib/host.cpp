#include "lib/host.hpp"

// Start-up, dispatch and exit before the application state exists: the hook only learns where
// the Documents folder is, and no command is known yet.
namespace dv {

std::shared_ptr<AppStore> setup_hook(const std::filesystem::path&) { return nullptr; }

bool invoke_handler(const std::shared_ptr<AppStore>&, std::string_view, std::string_view, const Responder&) {
  return false;
}

void on_run_event(const std::shared_ptr<AppStore>&, RunEvent) {}

}  // namespace dv
