// The permission check that every plugin call passes before it runs. The host's own
// commands are not subject to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "config/app_config.hpp"

namespace dv::shell {

// One extra URL pattern for the HTTP scope, for automated tests only. It can only be made
// from a plain-HTTP loopback address with an explicit port (127.0.0.1, [::1] or localhost),
// so even a misplaced use cannot reach another machine. The program makes one only when it
// runs under --automation; normal code passes nullptr.
class LoopbackTestScope {
 public:
  // "http://127.0.0.1:<port>/" (any path) -> a scope that admits that server and port.
  static Result<LoopbackTestScope> for_automation(std::string_view base_url);
  const std::string& pattern() const { return pattern_; }

 private:
  explicit LoopbackTestScope(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_;
};

// Refusal texts, the shell's own; the page never shows them.
inline constexpr std::string_view kNotGranted = "This command is not allowed.";
inline constexpr std::string_view kWrongWindow = "This command is not allowed in this window.";
inline constexpr std::string_view kWrongOrigin = "This command is not allowed for this page.";
inline constexpr std::string_view kUrlNotAllowed = "This URL is not allowed.";

// Grants the call only when `key` ("plugin:<plugin>|<command>") is granted by the capability,
// the calling window is the capability's window, `origin` is our own page's origin
// (config::page_origin(); no remote origin has any permission), and, for a command with a URL
// scope, `url` is given and matches one of its patterns (or the loopback test pattern).
Status check_plugin_call(const config::Capability& capability, std::string_view window_label,
                         std::string_view origin, std::string_view key, const std::optional<std::string>& url,
                         const LoopbackTestScope* test_scope = nullptr);

// The origin ("scheme://host[:port]") of a page address such as the web view's current URI;
// empty when it does not parse.
std::string origin_of(std::string_view page_uri);

// The URL scope of a granted command; empty when the key is not granted or has no scope.
std::vector<std::string> url_scope_of(const config::Capability& capability, std::string_view key);

}  // namespace dv::shell
