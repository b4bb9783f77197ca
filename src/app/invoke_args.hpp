// Reading a command's arguments from the call's JSON object. Every failure is already the
// rejection text: "invalid args `<key>` for command `<name>`: <detail>", the detail being
// "command <name> missing required key <key>" or the JSON reader's message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "repo/json_value.hpp"
#include "repo/record_json.hpp"
#include "repo/saved_months.hpp"

namespace dv {

class InvokeArgs {
 public:
  // The call's arguments; a text that is not JSON fails every argument with the parser's message.
  InvokeArgs(std::string_view command, std::string_view args_json);

  Result<std::string> string_argument(std::string_view key) const { return argument<std::string>(key); }
  Result<bool> bool_argument(std::string_view key) const { return argument<bool>(key); }
  Result<Dataset> dataset_argument(std::string_view key) const { return argument<Dataset>(key); }
  Result<SavedMonth> saved_month_argument(std::string_view key) const { return argument<SavedMonth>(key); }
  // For a command that takes no arguments: its arguments must still be one JSON object.
  Status no_arguments() const;

 private:
  template <class T>
  Result<T> argument(std::string_view key) const {
    if (!document_) return rejection(key, document_.error());
    const std::optional<JsonValue> value = find_member(document_->root(), key);
    if (!value) return rejection(key, "command " + std::string(command_) + " missing required key " + std::string(key));
    T out{};
    if (Status read = read_value(*value, out); !read) return rejection(key, read.error());
    return out;
  }
  Error rejection(std::string_view key, const std::string& detail) const;

  std::string_view command_;
  Result<JsonDocument> document_;
};

}  // namespace dv
