// The built page, compiled in as a table of Brotli streams keyed by URL path ("/index.html").
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dv::config {

struct EmbeddedAsset {
  const char* key;
  const unsigned char* data;
  std::size_t size;
};

// Generated at build time from the page build.
std::span<const EmbeddedAsset> embedded_assets();

// Generated at build time from src/shell/scripts: the scripts the shell runs in the page
// ("/bridge.js", ...).
std::span<const EmbeddedAsset> page_script_assets();

// The entry whose key equals `path` exactly; nothing is decoded or normalised.
const EmbeddedAsset* find_asset(std::string_view path);
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view path);

// The decompressed bytes of an entry, or none when the stream is damaged.
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

// MIME type by file ending; "application/octet-stream" for unknown endings.
std::string_view mime_type_for(std::string_view path);

}  // namespace dv::config
