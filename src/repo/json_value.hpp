// The JSON value type that incoming command arguments are read from, and the small pieces
// every reader and writer of record JSON shares.
//
// Values are simdjson DOM elements (the fastest parser here; see bench/store_bench.cpp).
// Parse a call's text once with JsonDocument::parse and read from root(); the elements stay
// valid while the JsonDocument lives. Objects are read as maps: find_member and the record
// readers take the LAST value of a key that occurs twice, and visit keys in byte order.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dv {

using JsonValue = simdjson::dom::element;

class JsonDocument {
 public:
  // Parses one JSON text. The failure is the parser's message. Integers written without
  // fraction or exponent that do not fit 64 bits are read as floating-point numbers.
  static Result<JsonDocument> parse(std::string_view text);

  JsonValue root() const { return root_; }

 private:
  JsonDocument() = default;
  std::unique_ptr<simdjson::dom::parser> parser_;
  JsonValue root_;
};

// The last value of `key` in an object; none when `object` is no object or lacks the key.
std::optional<JsonValue> find_member(JsonValue object, std::string_view key);

// What was found, as named in "invalid type: <found>, expected ...": null, boolean `true`,
// integer `5`, floating point `1.5`, string "x", sequence, map.
std::string describe_found(JsonValue value);

// A floating-point number as the error texts show it: shortest round-trip digits, ".0" on
// whole numbers, exponent form ("1e20", "1.5e-7") outside 1e-5 .. 1e16.
std::string format_float(double value);

// Appends `text` as a JSON string literal (", \, and control characters escaped).
void append_json_text(std::string& out, std::string_view text);

// Appends the compact JSON text of any value: no white space, object keys in byte order with
// the last of equal keys kept.
void append_compact_json(std::string& out, JsonValue value);

// The compact JSON text of `text` when it is exactly one JSON value (white space around it
// allowed); none otherwise.
std::optional<std::string> compact_json_text(std::string_view text);

}  // namespace dv
