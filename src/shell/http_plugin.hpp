// The HTTP plugin: a GET through libcurl for the page's update check. The URL and every
// redirect target are checked against the HTTP scope of the capability before any traffic.
// Blocking: run it on a worker thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "shell/policy/permissions.hpp"

namespace dv::shell {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string url;
  std::string method = "GET";  // only GET is supported
  HeaderList headers;
  int max_redirections = 10;   // 0 to 10; more is capped at 10
};

struct HttpResponse {
  long status = 0;
  std::string status_text;  // the reason phrase of the final response, empty when none
  HeaderList headers;       // the final response's headers in arrival order
  std::string body;
};

inline constexpr int kMaxRedirections = 10;
inline constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

// GET `request.url`. The scope is the capability's scope of "plugin:http|fetch", plus the
// loopback test pattern when one is given (automation only). Fails with one line of text when
// the URL or a redirect target is outside the scope, after more than the allowed
// redirections, when the body exceeds kMaxBodyBytes, on time-out or on a transfer error.
// A response with any status (404 included) is a success.
Result<HttpResponse> http_fetch(const HttpRequest& request, const LoopbackTestScope* test_scope = nullptr);

// The page-facing command "plugin:http|fetch".
// args: {"url": text, "method"?: "GET", "headers"?: [[name, value], ...] or {name: value},
//        "maxRedirections"?: integer}
// reply: {"status": number, "statusText": text, "headers": [[name, value], ...], "body": text}
// Returns the reply's JSON text, or one line of rejection text.
Result<std::string> http_fetch_command(std::string_view args_json, const LoopbackTestScope* test_scope = nullptr);

}  // namespace dv::shell
