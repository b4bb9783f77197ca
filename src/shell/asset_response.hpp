// The answer of the asset protocol for one requested page address, free of GTK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dv::shell {

struct AssetResponse {
  int status = 200;
  std::string reason;     // "OK", "Not Found", ...
  std::string mime_type;
  std::string body;
  std::optional<std::string> content_security_policy;  // sent with the HTML document only
};

// `uri` is the full requested address ("dovanta://localhost/index.html"). The embedded file is
// looked up by its exact path; nothing is decoded or normalised, so an unknown or encoded path
// is simply not found. The query and fragment are not part of the path.
AssetResponse asset_response_for(std::string_view uri);

}  // namespace dv::shell
