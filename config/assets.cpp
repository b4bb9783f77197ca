/*
 * Serves the embedded page files. A path is matched exactly against the table, the entry's Brotli
 * stream is inflated into a string, and a MIME type is picked from the path's ending.
 */
#include "config/assets.hpp"

#include <brotli/decode.h>

namespace dv::config {

const EmbeddedAsset* find_asset(std::string_view path) { return find_asset(embedded_assets(), path); }

// Linear scan that returns the first matching entry; null when nothing matches, including for an
// empty table.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view path) {
  for (const auto& asset : table) {
    if (path == asset.key) return &asset;
  }
  return nullptr;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  const uint8_t* next_in = asset.data;
  std::size_t available_in = asset.size;
  // Starts as "needs more output" so that the loop runs at least once.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buffer[65536];
    uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    // Each pass fills up to 64 KiB; the loop goes on only while the decoder reports the buffer
    // full with more to come.
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // A truncated stream stops with "needs more input", not success, so it also yields none.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string_view mime_type_for(std::string_view path) {
  struct Entry {
    std::string_view ending;
    std::string_view type;
  };
  static constexpr Entry kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},
      {".png", "image/png"},         {".svg", "image/svg+xml"},  {".json", "application/json"},
      {".ico", "image/x-icon"},      {".woff2", "font/woff2"},   {".txt", "text/plain"},
  };
  for (const auto& entry : kTypes) {
    // Case-sensitive suffix match: "/app.js" (7 chars) gives substr(4) == ".js", while "/APP.JS"
    // falls through to octet-stream.
    if (path.size() >= entry.ending.size() && path.substr(path.size() - entry.ending.size()) == entry.ending) {
      return entry.type;
    }
  }
  return "application/octet-stream";
}

}  // namespace dv::config
