// Routes the page's plugin calls ("plugin:<plugin>|<command>"): the permission check first,
// then the plugin's handler where its row says. Free of GTK; the dialog plugin's handlers bring
// their own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_port.hpp"
#include "base/command_entry.hpp"
#include "config/app_config.hpp"
#include "shell/policy/permissions.hpp"

namespace dv {
class WorkerPool;
}  // namespace dv

namespace dv::shell {

// Handles one granted call; `args_json` is the arguments' JSON object text. Calls `respond`
// once, now or later (from any thread).
using PluginHandler = std::function<void(const std::string& args_json, const Responder& respond)>;
// Runs on the main thread (the router's caller) or the worker pool.
using PluginCommandEntry = CommandEntry<PluginHandler>;

struct Plugin {
  std::string name;         // "dialog", "http", "opener"
  std::string page_script;  // run in the page before its own scripts; may be empty
  std::vector<PluginCommandEntry> commands;
};

class PluginRouter {
 public:
  // Called on the main thread; WorkerPool commands are posted to `worker_pool`, which must
  // outlive the router.
  PluginRouter(const config::Capability& capability, std::string window_label, WorkerPool& worker_pool,
               const LoopbackTestScope* test_scope = nullptr);

  void add(const Plugin& plugin);

  // Answers one plugin call from the page at `origin`. Unknown or refused calls, and calls
  // whose arguments are not JSON, are rejected through `respond`; a handler that throws
  // rejects with its message.
  void dispatch(std::string_view key, std::string_view origin, const std::string& args_json,
                const Responder& respond) const;

 private:
  const config::Capability& capability_;
  std::string window_label_;
  WorkerPool& worker_pool_;
  const LoopbackTestScope* test_scope_;
  std::map<std::string, PluginCommandEntry, std::less<>> commands_;
};

}  // namespace dv::shell
