// The page bridge's wire form, kept free of GTK so that it can be tested on its own.
// The page posts {cmd, args} with `args` as JSON text; the host answers with one string: "1"
// followed by the reply's JSON text, or "0" followed by the plain rejection text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/app_port.hpp"
#include "base/result.hpp"

namespace dv::shell {

struct BridgeRequest {
  std::string command;
  std::string args_json;  // always a JSON object's text
};

// Checks one request from the page: a non-empty command name and arguments that have the shape
// of a JSON object (empty arguments count as {}). The receiver parses the text itself.
Result<BridgeRequest> parse_bridge_request(std::string_view command, std::string_view args_json);

// The string handed back to the page for one reply.
std::string encode_reply_payload(const Reply& reply);

// The shell's rejection of a command that no one handles.
std::string unknown_command_text(std::string_view command);

// True when `uri` is a document of our own page (scheme and host of the embedded page).
bool is_own_page(std::string_view uri);

// "plugin:<plugin>|<command>" split into its two names; none for any other command name.
struct PluginCommand {
  std::string plugin;
  std::string command;
};
std::optional<PluginCommand> split_plugin_command(std::string_view name);

}  // namespace dv::shell
