/*
 * Parses a call's argument text once, at construction, and keeps the parse result. When the text
 * is not JSON, every argument read then fails with the same parser message. rejection shapes every
 * failure into one text naming the key and the command.
 */
#include "app/invoke_args.hpp"

#include "base/command_entry.hpp"

namespace dv {

namespace {

Result<JsonDocument> parse_arguments(std::string_view args_json) {
  // A call without arguments may arrive with no text at all.
  return JsonDocument::parse(args_json.empty() ? std::string_view("{}") : args_json);
}

}  // namespace

InvokeArgs::InvokeArgs(std::string_view command, std::string_view args_json)
    : command_(command), document_(parse_arguments(args_json)) {}

Status InvokeArgs::no_arguments() const {
  if (!document_ || !document_->root().is_object()) return fail(arguments_not_an_object_text(command_));
  return {};
}

Error InvokeArgs::rejection(std::string_view key, const std::string& detail) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + detail);
}

}  // namespace dv
