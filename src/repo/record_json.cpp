/*
 * Builds the failure texts, reads the scalar JSON values that the record readers in
 * record_json.hpp call for each field, and writes a Dataset back as compact JSON. Writing walks
 * RecordFields<T>::fields through overloaded append_value functions: vectors become arrays,
 * records become objects with every listed key in order, empty optionals become null, and
 * JsonTextField members are copied in as their stored text.
 */
#include "repo/record_json.hpp"

#include <charconv>
#include <tuple>

namespace dv {

Error invalid_type(JsonValue found, std::string_view expected) {
  return fail("invalid type: " + describe_found(found) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view key) { return fail("missing field `" + std::string(key) + "`"); }

Error detail::invalid_length(std::size_t length, std::string_view expected) {
  return fail("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

std::string detail::count_text(std::string_view struct_name, std::size_t count) {
  return std::string(struct_name) + " with " + std::to_string(count) + " elements";
}

// Only an INT64 element is accepted. An integer above the signed range, such as
// 9223372036854775808, is typed UINT64 and fails with its exact value. Floating-point numbers,
// including integers too large for 64 bits, get the invalid type text.
Status read_value(JsonValue v, std::int64_t& out) {
  switch (v.type()) {
    case simdjson::dom::element_type::INT64: out = v.get_int64().value_unsafe(); return {};
    case simdjson::dom::element_type::UINT64:
      return fail("invalid value: integer `" + std::to_string(v.get_uint64().value_unsafe()) + "`, expected i64");
    default: return invalid_type(v, "i64");
  }
}

Status read_value(JsonValue v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_string().value_unsafe();
  return {};
}

Status read_value(JsonValue v, bool& out) {
  if (!v.is_bool()) return invalid_type(v, "a boolean");
  out = v.get_bool().value_unsafe();
  return {};
}

Result<Dataset> read_dataset(JsonValue value) {
  Dataset dataset;
  // The dataset goes through the generic record reader with RecordFields<Dataset>, so a missing
  // list key fails as a missing field.
  if (Status s = read_value(value, dataset); !s) return fail(s.error());
  return dataset;
}

Result<Dataset> read_dataset_text(std::string_view text) {
  auto doc = JsonDocument::parse(text);
  if (!doc) return fail(doc.error());
  return read_dataset(doc->root());
}

// ---------------------------------------------------------------- writing

void append_json_int(std::string& out, std::int64_t value) {
  // 24 bytes hold the longest i64 text, the 20 characters of "-9223372036854775808", so to_chars
  // cannot run out of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

namespace {

// Values in their JSON form, no white space.
void append_value(std::string& out, std::int64_t value) { append_json_int(out, value); }
void append_value(std::string& out, bool value) { out += value ? "true" : "false"; }
void append_value(std::string& out, const std::string& value) { append_json_text(out, value); }
template <class V>
void append_value(std::string& out, const std::optional<V>& value) {
  if (value) append_value(out, *value); else out += "null";
}
template <class T>
void append_value(std::string& out, const std::vector<T>& list);
template <class T>
  requires requires { RecordFields<T>::fields; }
void append_value(std::string& out, const T& record);

// `"key":value`; the keys are fixed field names with nothing to escape.
template <auto Member, class T>
void append_member(std::string& out, const Field<Member>& f, const T& record) {
  out.push_back('"');
  out.append(f.key);
  out += "\":";
  append_value(out, record.*Member);
}
template <auto Member, class T>
void append_member(std::string& out, const JsonTextField<Member>& f, const T& record) {
  out.push_back('"');
  out.append(f.key);
  out += "\":";
  const OptText& json = record.*Member;
  // The stored text is appended without escaping, so the output is valid JSON only while the
  // member holds one compact JSON value.
  out += json ? std::string_view(*json) : std::string_view("null");
}

template <class T>
void append_value(std::string& out, const std::vector<T>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out.push_back(',');
    append_value(out, list[i]);
  }
  out.push_back(']');
}

// A record: every listed field in order, null included.
template <class T>
  requires requires { RecordFields<T>::fields; }
void append_value(std::string& out, const T& record) {
  out.push_back('{');
  std::apply(
      [&](const auto&... f) {
        // The counter puts a comma before every field except the first. The comma fold runs left
        // to right, in the tuple's order.
        std::size_t i = 0;
        ((i++ != 0 ? out.push_back(',') : void(), append_member(out, f, record)), ...);
      },
      RecordFields<T>::fields);
  out.push_back('}');
}

}  // namespace

void append_dataset_json(std::string& out, const Dataset& d) { append_value(out, d); }

std::string write_dataset(const Dataset& dataset) {
  std::string out;
  // The reserve is only a size estimate: 4096 bytes plus 100 per record in three of the lists; the
  // string still grows if the text is longer.
  out.reserve(4096 + 100 * (dataset.people.size() + dataset.timeOff.size() + dataset.overrides.size()));
  append_dataset_json(out, dataset);
  return out;
}

}  // namespace dv
