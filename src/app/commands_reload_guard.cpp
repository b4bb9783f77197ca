#include "app/commands_reload_guard.hpp"

#include <map>

namespace dv {

ReloadGuard& reload_guard(const std::shared_ptr<AppStore>& store) {
  // Keyed by the state's ownership, so a new state at a freed one's address starts clean.
  static std::map<std::weak_ptr<AppStore>, std::unique_ptr<ReloadGuard>, std::owner_less<>> guards;
  std::erase_if(guards, [](const auto& entry) { return entry.first.expired(); });
  std::unique_ptr<ReloadGuard>& guard = guards[std::weak_ptr<AppStore>(store)];
  if (!guard) guard = std::make_unique<ReloadGuard>();
  return *guard;
}

}  // namespace dv
