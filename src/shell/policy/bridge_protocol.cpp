#include "shell/policy/bridge_protocol.hpp"

#include "base/command_entry.hpp"
#include "base/utf8_text.hpp"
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
    return fail(arguments_not_an_object_text(command));
  }
  return BridgeRequest{std::string(command), std::string(args_json)};
}

namespace {

// The number at the start of `text` (digits only, no sign), or none.
std::optional<std::uint64_t> leading_number(std::string_view text, std::size_t& length) {
  std::uint64_t value = 0;
  length = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
    if (length == 18) return std::nullopt;  // far more pieces or texts than any call has
    value = value * 10 + static_cast<std::uint64_t>(text[length] - '0');
    ++length;
  }
  if (length == 0) return std::nullopt;
  return value;
}

}  // namespace

Result<std::string> join_parts(std::string_view plan, const std::vector<std::string>& texts, HeldPieces& held) {
  HeldPieces used;
  std::string joined;
  auto refuse = [&held](const std::string& why) -> Result<std::string> {
    held.clear();
    return fail("The call's arguments could not be joined: " + why);
  };
  while (!plan.empty()) {
    const std::size_t comma = plan.find(',');
    std::string_view step = plan.substr(0, comma);
    plan = comma == std::string_view::npos ? std::string_view{} : plan.substr(comma + 1);
    if (step.empty()) return refuse("an empty step");
    const char kind = step[0];
    step.remove_prefix(1);
    std::size_t length = 0;
    const auto number = leading_number(step, length);
    if (!number) return refuse("a step without its number");
    step.remove_prefix(length);
    if (kind == 't' && step.empty()) {
      if (*number >= texts.size()) return refuse("a text that was not sent");
      joined += texts[*number];
    } else if (kind == 'd' && !step.empty() && step[0] == '=') {
      step.remove_prefix(1);
      const auto index = leading_number(step, length);
      if (!index || length != step.size() || *index >= texts.size()) return refuse("a text that was not sent");
      if (used.count(*number) != 0) return refuse("a piece defined twice");
      joined += texts[*index];
      used.emplace(*number, texts[*index]);
    } else if (kind == 'r' && step.empty()) {
      if (auto again = used.find(*number); again != used.end()) {
        joined += again->second;
      } else if (auto kept = held.find(*number); kept != held.end()) {
        joined += kept->second;
        used.emplace(*number, std::move(kept->second));
        held.erase(kept);
      } else {
        return refuse("a piece the host does not hold");
      }
    } else {
      return refuse("a step it cannot read");
    }
  }
  held = std::move(used);
  return joined;
}

namespace {

void append_unit_escape(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Appends `json` with every character outside ASCII written as a JSON escape of four hex digits
// (a pair of them beyond U+FFFF); bytes that are not UTF-8 are passed on as they are.
void append_ascii_json(std::string& out, std::string_view json) {
  for (std::size_t at = 0; at < json.size();) {
    std::size_t run = at;
    while (run < json.size() && static_cast<unsigned char>(json[run]) < 0x80) ++run;
    out.append(json, at, run - at);
    at = run;
    if (at == json.size()) break;
    const auto [code, length, valid] = utf8_char_at(json, at);
    if (!valid) {
      out.append(json, at, length);
      at += length;
      continue;
    }
    if (code > 0xFFFF) {
      append_unit_escape(out, 0xD800 + ((code - 0x10000) >> 10));
      append_unit_escape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      append_unit_escape(out, code);
    }
    at += length;
  }
}

}  // namespace

std::string encode_reply_payload(const Reply& reply) {
  std::string payload;
  // An escape is at most two characters longer than each byte of the UTF-8 it stands for.
  std::size_t longer = 0;
  if (reply.ok) {
    for (const char c : reply.text) longer += static_cast<unsigned char>(c) < 0x80 ? 0 : 2;
  }
  payload.reserve(reply.text.size() + 1 + longer);
  payload += reply.ok ? '1' : '0';
  // Outside its strings JSON text is ASCII, so the page reads the same values from the escaped
  // text. WebKit holds and copies an ASCII text at one byte a character and any other at two, in
  // each step from the host to the page, so a large reply crosses several times faster.
  if (reply.ok) {
    append_ascii_json(payload, reply.text);
  } else {
    payload += reply.text;
  }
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
