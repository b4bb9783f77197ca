// The page bridge's wire form, kept free of GTK so that it can be tested on its own.
// The page posts {cmd, args} with `args` as JSON text, or {cmd, plan, texts} with that text in
// parts (see join_parts); the host answers with one string: "1" followed by the reply's JSON
// text, or "0" followed by the plain rejection text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The pieces of argument text the page's bridge has sent and may name again, by number.
using HeldPieces = std::unordered_map<std::uint64_t, std::string>;

// The arguments' text of a call sent in parts. `plan` is steps separated by commas, each adding
// texts[i] as it is ("t<i>"), texts[i] kept as piece n ("d<n>=<i>") or piece n kept before
// ("r<n>"). Afterwards `held` keeps the pieces this call used and no others; after a plan that
// cannot be followed it keeps none, so the page's next call sends every piece again.
Result<std::string> join_parts(std::string_view plan, const std::vector<std::string>& texts, HeldPieces& held);

// The string handed back to the page for one reply: "1" and the value's JSON with each character
// outside ASCII escaped, or "0" and the refusal's text.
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
