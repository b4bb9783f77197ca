#include "shell/policy/bridge_protocol.hpp"

#include "config/app_config.hpp"

namespace dv::shell {

Result<BridgeRequest> parse_bridge_request(std::string_view command, std::string_view args_json) {
  if (command.empty()) return fail("The command name is missing.");
  const auto first = args_json.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return BridgeRequest{std::string(command), "{}"};
  // Only the shape is checked here: the receiver (the dispatcher's reader, or the plugin router)
  // parses the text anyway and rejects bad JSON in its own words. A second full parse would
  // cost milliseconds on every save of a large dataset.
  if (args_json[first] != '{') {
    return fail("invalid args for command `" + std::string(command) + "`: the arguments are not a JSON object");
  }
  return BridgeRequest{std::string(command), std::string(args_json)};
}

std::string encode_reply_payload(const Reply& reply) {
  std::string payload;
  payload.reserve(reply.text.size() + 1);
  payload += reply.ok ? '1' : '0';
  payload += reply.text;
  return payload;
}

std::string unknown_command_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

bool is_own_page(std::string_view uri) {
  const std::string prefix = config::page_origin() + "/";
  return uri.substr(0, prefix.size()) == prefix;
}

std::optional<PluginCommand> split_plugin_command(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto bar = name.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
  return PluginCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

}  // namespace dv::shell
