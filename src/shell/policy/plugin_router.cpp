#include "shell/policy/plugin_router.hpp"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "shell/policy/bridge_protocol.hpp"

namespace dv::shell {

PluginRouter::PluginRouter(const config::Capability& capability, std::string window_label,
                           const LoopbackTestScope* test_scope)
    : capability_(capability), window_label_(std::move(window_label)), test_scope_(test_scope) {}

void PluginRouter::add(const Plugin& plugin) {
  for (const auto& [command, handler] : plugin.commands) {
    handlers_.insert_or_assign("plugin:" + plugin.name + "|" + command, handler);
  }
}

void PluginRouter::dispatch(std::string_view key, std::string_view origin, const std::string& args_json,
                            const Responder& respond) const {
  // The URL of a scoped command takes part in the permission check, so read it first.
  const auto args = nlohmann::json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) {
    respond({false, "invalid args for command `" + std::string(key) + "`: the arguments are not a JSON object"});
    return;
  }
  std::optional<std::string> url;
  if (const auto it = args.find("url"); it != args.end() && it->is_string()) url = it->get<std::string>();

  const Status allowed = check_plugin_call(capability_, window_label_, origin, key, url, test_scope_);
  if (!allowed) {
    respond({false, allowed.error()});
    return;
  }
  const auto handler = handlers_.find(key);
  if (handler == handlers_.end()) {
    respond({false, unknown_command_text(key)});
    return;
  }
  try {
    handler->second(args_json, respond);
  } catch (const std::exception& e) {
    respond({false, e.what()});
  }
}

}  // namespace dv::shell
