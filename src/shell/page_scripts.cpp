#include "shell/page_scripts.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "config/app_config.hpp"
#include "config/assets.hpp"

namespace dv::shell {

namespace {

// The text of a packed script file; empty when the file is not in the table (the build packs
// every file of src/shell/scripts, so that is a fault of the build).
std::string packed_script(std::string_view key) {
  const config::EmbeddedAsset* asset = config::find_asset(config::page_script_assets(), key);
  if (asset == nullptr) return {};
  return config::decompress_asset(*asset).value_or("");
}

// Each script file is one function expression. The shell calls it with its arguments written as
// JSON, which is also JavaScript, so no value is ever pasted into the script's own text.
std::string call_script(std::string_view key, const nlohmann::json& arguments = nlohmann::json::array()) {
  const std::string function = packed_script(key);
  if (function.empty()) return {};
  std::string list;
  for (const auto& argument : arguments) {
    if (!list.empty()) list += ", ";
    list += argument.dump();
  }
  return "(" + function + "\n)(" + list + ");";
}

}  // namespace

std::string_view bridge_script() {
  static const std::string script = call_script("/bridge.js");
  return script;
}

std::string_view bridge_world_script() {
  static const std::string script = call_script("/bridge_world.js", nlohmann::json::array({kBridgeHandlerName}));
  return script;
}

std::string_view dialog_page_script() {
  static const std::string script = call_script("/dialog.js");
  return script;
}

std::string_view opener_page_script() {
  static const std::string script = [] {
    nlohmann::json schemes = nlohmann::json::array();
    for (std::string_view scheme : config::kOpenableSchemes) schemes.push_back(scheme);
    return call_script("/opener.js", nlohmann::json::array({schemes}));
  }();
  return script;
}

std::string_view page_paper_script() {
  static const std::string script = call_script("/page_paper.js");
  return script;
}

}  // namespace dv::shell
