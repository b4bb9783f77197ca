// Reading and writing the dataset records' JSON form.
//
// Reading: keys are visited in byte order, the later of two equal keys counts, unknown keys
// are skipped, a record may also come as an array of its field values in declaration order.
// Failure texts: "missing field `k`", "invalid type: <found>, expected <what>",
// "invalid value: integer `n`, expected i64", "invalid length n, expected <count text>".
//
// The dataset's records are read and written by their field lists in repo/record_fields.hpp.
// The generic pieces (read_value, FieldReader, field, read_record) serve any record kind;
// another record is read with the same texts by listing its fields:
//
//   Status read_value(JsonValue v, MyRecord& out) {
//     static constexpr std::array fields{field<&MyRecord::month>("month"),
//                                        field<&MyRecord::note>("note")};  // optional: may be missing
//     return read_record(v, out, fields, "struct MyRecord");
//   }
//
// Writing: every field in declaration order, null included, no white space.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/result.hpp"
#include "repo/json_value.hpp"
#include "repo/record_fields.hpp"
#include "repo/records.hpp"

namespace dv {

// ---------------------------------------------------------------- reading: texts

// "invalid type: <found>, expected <expected>"
Error invalid_type(JsonValue found, std::string_view expected);
// "missing field `<key>`"
Error missing_field(std::string_view key);

// ---------------------------------------------------------------- reading: values

// i64: a number written without fraction or exponent, within the signed 64-bit range.
Status read_value(JsonValue v, std::int64_t& out);
// a string
Status read_value(JsonValue v, std::string& out);
// a boolean
Status read_value(JsonValue v, bool& out);

// Optional values: null reads as none; anything else as the inner type.
template <class T>
Status read_value(JsonValue v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  T inner{};
  if (Status s = read_value(v, inner); !s) return s;
  out = std::move(inner);
  return {};
}

// Lists: a JSON array whose elements are read in order.
template <class T>
Status read_value(JsonValue v, std::vector<T>& out);

// The records and the dataset, read by their field lists (repo/record_fields.hpp).
template <class T>
  requires requires { RecordFields<T>::fields; }
Status read_value(JsonValue v, T& out);

template <class T>
Status read_value(JsonValue v, std::vector<T>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  const simdjson::dom::array items = v.get_array().value_unsafe();
  out.clear();
  out.reserve(items.size());
  for (JsonValue item : items) {
    out.emplace_back();
    if (Status s = read_value(item, out.back()); !s) return s;
  }
  return {};
}

// ---------------------------------------------------------------- reading: records

// Required: a missing key fails. Optional: a missing key leaves no value. Defaulted: a
// missing key (or a short array form) leaves the member as it was, its default.
enum class Presence { Required, Optional, Defaulted };

template <class T>
struct FieldReader {
  std::string_view key;
  Presence presence;
  Status (*read)(JsonValue, T&);
};

namespace detail {
template <class M>
struct member_of;
template <class C, class V>
struct member_of<V C::*> {
  using record = C;
  using value = V;
};
template <class V>
inline constexpr bool is_optional_v = false;
template <class V>
inline constexpr bool is_optional_v<std::optional<V>> = true;

template <auto Member>
Status read_member(JsonValue v, typename member_of<decltype(Member)>::record& record) {
  return read_value(v, record.*Member);
}

// Reads one record from `v` (object or array form) with `fields` in declaration order.
// `order` lists the field indexes by ascending byte order of their keys.
template <class T>
Status read_record_impl(JsonValue v, T& out, const FieldReader<T>* fields, const std::uint8_t* order, std::size_t count,
                        std::string_view struct_name);
Error invalid_length(std::size_t length, std::string_view expected);
std::string count_text(std::string_view struct_name, std::size_t count);
}  // namespace detail

// A field read straight into a member; std::optional members are Optional unless told.
template <auto Member>
constexpr auto field(std::string_view key) {
  using M = detail::member_of<decltype(Member)>;
  return FieldReader<typename M::record>{
      key, detail::is_optional_v<typename M::value> ? Presence::Optional : Presence::Required,
      &detail::read_member<Member>};
}
template <auto Member>
constexpr auto field(std::string_view key, Presence presence) {
  return FieldReader<typename detail::member_of<decltype(Member)>::record>{key, presence,
                                                                           &detail::read_member<Member>};
}

// Reads a record with at most 32 fields; `struct_name` is "struct Name" as the texts show it.
// `out` is reset to T{} first: missing optional and defaulted fields read as T{}'s members.
// Use one field table per record type: the key order is computed once per type.
template <class T, std::size_t N>
Status read_record(JsonValue v, T& out, const std::array<FieldReader<T>, N>& fields, std::string_view struct_name) {
  static_assert(N <= 32);
  static const std::array<std::uint8_t, N> order = [&fields] {
    std::array<std::uint8_t, N> o{};
    for (std::size_t i = 0; i < N; ++i) o[i] = static_cast<std::uint8_t>(i);
    std::sort(o.begin(), o.end(), [&fields](std::uint8_t a, std::uint8_t b) { return fields[a].key < fields[b].key; });
    return o;
  }();
  return detail::read_record_impl(v, out, fields.data(), order.data(), N, struct_name);
}

template <class T>
Status detail::read_record_impl(JsonValue v, T& out, const FieldReader<T>* fields, const std::uint8_t* order,
                                std::size_t count, std::string_view struct_name) {
  out = T{};  // missing optional and defaulted fields read as the record's defaults
  if (v.is_object()) {
    JsonValue slots[32];
    bool present[32] = {};
    const simdjson::dom::object members = v.get_object().value_unsafe();
    for (auto member : members) {
      for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].key == member.key) {
          slots[i] = member.value;  // a later equal key replaces the earlier value
          present[i] = true;
          break;
        }
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = order[k];
      if (present[i]) {
        if (Status s = fields[i].read(slots[i], out); !s) return s;
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (!present[i] && fields[i].presence == Presence::Required) return missing_field(fields[i].key);
    }
    return {};
  }
  if (v.is_array()) {
    const simdjson::dom::array items = v.get_array().value_unsafe();
    std::size_t i = 0;
    for (JsonValue item : items) {
      if (i == count) return invalid_length(items.size(), "fewer elements in array");
      if (Status s = fields[i].read(item, out); !s) return s;
      ++i;
    }
    for (; i < count; ++i) {
      if (fields[i].presence != Presence::Defaulted) return invalid_length(i, count_text(struct_name, count));
    }
    return {};
  }
  return invalid_type(v, struct_name);
}

namespace detail {
// A JSON-text member: any JSON value, kept as compact text; null is no value.
template <auto Member>
Status read_json_text(JsonValue v, typename member_of<decltype(Member)>::record& record) {
  auto& text = record.*Member;
  if (v.is_null()) {
    text.reset();
    return {};
  }
  text.emplace();
  append_compact_json(*text, v);
  return {};
}

template <auto Member>
constexpr auto reader_of(const Field<Member>& f) {
  using M = member_of<decltype(Member)>;
  const Presence presence = f.defaulted                       ? Presence::Defaulted
                            : is_optional_v<typename M::value> ? Presence::Optional
                                                               : Presence::Required;
  return FieldReader<typename M::record>{f.key, presence, &read_member<Member>};
}
template <auto Member>
constexpr auto reader_of(const JsonTextField<Member>& f) {
  return FieldReader<typename member_of<decltype(Member)>::record>{f.key, Presence::Optional, &read_json_text<Member>};
}
}  // namespace detail

template <class T>
  requires requires { RecordFields<T>::fields; }
Status read_value(JsonValue v, T& out) {
  static constexpr std::array readers =
      std::apply([](const auto&... f) { return std::array{detail::reader_of(f)...}; }, RecordFields<T>::fields);
  return read_record(v, out, readers, RecordFields<T>::name);
}

// The whole dataset from the `data` argument's value, or the first reading failure.
Result<Dataset> read_dataset(JsonValue value);
// The same from JSON text (parse failures give the parser's message).
Result<Dataset> read_dataset_text(std::string_view text);

// ---------------------------------------------------------------- writing

void append_json_int(std::string& out, std::int64_t value);
void append_dataset_json(std::string& out, const Dataset& dataset);
std::string write_dataset(const Dataset& dataset);

}  // namespace dv
