/*
 * Maps a requested page address to the embedded file it names, or to a plain-text error response.
 */
#include "shell/asset_response.hpp"

#include "config/app_config.hpp"
#include "config/assets.hpp"

namespace dv::shell {

namespace {

AssetResponse plain(int status, std::string reason) {
  AssetResponse response;
  response.status = status;
  // The body takes a copy of the reason before the reason is moved out below.
  response.body = reason;
  response.reason = std::move(reason);
  response.mime_type = "text/plain";
  return response;
}

}  // namespace

AssetResponse asset_response_for(std::string_view uri) {
  const std::string origin = config::page_origin();
  if (uri.substr(0, origin.size()) != origin) return plain(404, "Not Found");
  std::string_view path = uri.substr(origin.size());
  // Everything from the first "?" or "#" is cut, so "/app.js?v#top" looks up "/app.js"; an address
  // that is the origin alone leaves an empty path and is not found.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path.front() != '/') return plain(404, "Not Found");

  const config::EmbeddedAsset* asset = config::find_asset(path);
  if (asset == nullptr) return plain(404, "Not Found");
  auto bytes = config::decompress_asset(*asset);
  if (!bytes) return plain(500, "Internal Server Error");

  AssetResponse response;
  response.reason = "OK";
  response.mime_type = std::string(config::mime_type_for(path));
  response.body = std::move(*bytes);
  if (response.mime_type == "text/html") response.content_security_policy = config::content_security_policy();
  return response;
}

}  // namespace dv::shell
