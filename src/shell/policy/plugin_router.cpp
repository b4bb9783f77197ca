/*
 * Maps each plugin command's full key to its entry and answers the page's calls through them.
 * dispatch parses the arguments, checks permission, finds the entry and runs its handler here or
 * on the worker pool, and each refusal on the way goes through `respond`.
 */
#include "shell/policy/plugin_router.hpp"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/worker_pool.hpp"
#include "shell/policy/bridge_protocol.hpp"

namespace dv::shell {

namespace {

// Runs one handler; a handler that throws rejects the call with its message.
void run_handler(const PluginHandler& handler, const std::string& args_json, const Responder& respond) {
  // Only std::exception is caught; its what() text becomes the rejection.
  try {
    handler(args_json, respond);
  } catch (const std::exception& e) {
    respond({false, e.what()});
  }
}

}  // namespace

PluginRouter::PluginRouter(const config::Capability& capability, std::string window_label, WorkerPool& worker_pool,
                           const LoopbackTestScope* test_scope)
    : capability_(capability),
      window_label_(std::move(window_label)),
      worker_pool_(worker_pool),
      test_scope_(test_scope) {}

void PluginRouter::add(const Plugin& plugin) {
  for (const PluginCommandEntry& command : plugin.commands) {
    // A later plugin with the same key replaces the earlier entry rather than being refused.
    commands_.insert_or_assign("plugin:" + plugin.name + "|" + std::string(command.name), command);
  }
}

void PluginRouter::dispatch(std::string_view key, std::string_view origin, const std::string& args_json,
                            const Responder& respond) const {
  // The URL of a scoped command takes part in the permission check, so read it first.
  const auto args = nlohmann::json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) {
    respond({false, arguments_not_an_object_text(key)});
    return;
  }
  std::optional<std::string> url;
  if (const auto it = args.find("url"); it != args.end() && it->is_string()) url = it->get<std::string>();

  const Status allowed = check_plugin_call(capability_, window_label_, origin, key, url, test_scope_);
  if (!allowed) {
    respond({false, allowed.error()});
    return;
  }
  // Looked up only after the permission check, so an ungranted unknown key gets the not-allowed
  // text, not the unknown-command one.
  const auto found = commands_.find(key);
  if (found == commands_.end()) {
    respond({false, unknown_command_text(key)});
    return;
  }
  const PluginCommandEntry& command = found->second;
  if (command.runs_on == RunsOn::WorkerPool) {
    try {
      // The handler, arguments and responder are captured by value, so the posted call does not
      // lean on this dispatch's references.
      worker_pool_.post([handler = command.handler, args_json, respond] { run_handler(handler, args_json, respond); });
    } catch (const std::exception& e) {
      respond({false, e.what()});
    }
    return;
  }
  run_handler(command.handler, args_json, respond);
}

}  // namespace dv::shell
