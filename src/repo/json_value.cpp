/*
 * Reads JSON text with simdjson's DOM parser and writes values back as compact JSON. When a parse
 * fails on a number error, integers beyond 64 bits get a ".0" appended and the text is parsed
 * again, so they load as doubles. Output sorts object keys, keeps only the last of any duplicate
 * key, and prints doubles through format_float's shortest digits. describe_found and
 * quoted_for_message describe a value for error messages. JsonDocument holds its parser behind a
 * pointer, because values from the document refer into that parser and must stay valid when the
 * document is moved.
 */
#include "repo/json_value.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace dv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether an integer token (optional '-', then digits) lies outside both 64-bit ranges.
bool integer_out_of_range(std::string_view token) {
  const bool negative = !token.empty() && token.front() == '-';
  std::string_view digits = negative ? token.substr(1) : token;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
  // Digit strings of equal length compare the same as text and as numbers: "18446744073709551616"
  // is greater than the limit, so it is out of range.
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits > limit;
}

// The parser refuses integers beyond 64 bits; they are read as floating-point numbers
// instead by giving each such token a ".0". Strings are passed over untouched.
std::string widen_big_integers(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, text.size());
      out.append(text.substr(start, i - start));
    } else if (c == '-' || is_digit(c)) {
      const std::size_t start = i++;
      bool fraction = false;
      // Keywords such as true and null never start a number, and strings, including keys, were
      // copied earlier, so only number tokens reach here.
      while (i < text.size() && (is_digit(text[i]) || std::string_view(".eE+-").find(text[i]) != std::string_view::npos)) {
        // Any '.', 'e' or sign after the first character marks the token as non-integer, so "2.5"
        // and "1e30" are left as they are.
        fraction = fraction || !is_digit(text[i]);
        ++i;
      }
      const std::string_view token = text.substr(start, i - start);
      out.append(token);
      // For example, "-9223372036854775809" becomes "-9223372036854775809.0".
      if (!fraction && integer_out_of_range(token)) out.append(".0");
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

void append_hex(std::string& out, unsigned value, int min_digits) {
  char buffer[16];
  int n = 0;
  do {
    // Lower-case hex padded to min_digits: 0x1f with 4 gives "001f".
    buffer[n++] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value != 0 || n < min_digits);
  while (n > 0) out.push_back(buffer[--n]);
}

// A string as a debugging literal: quotes, backslash and control characters escaped.
std::string quoted_for_message(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    unsigned code = 0;
    if (byte < 0x20 || byte == 0x7f) {
      code = byte;
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      code = (static_cast<unsigned char>(text[++i]) & 0x3fu) | 0x80u;  // C1 control characters
    } else {
      out.push_back(text[i]);
      continue;
    }
    out += "\\u{";
    append_hex(out, code, 1);
    out += "}";
  }
  out += "\"";
  return out;
}

}  // namespace

Result<JsonDocument> JsonDocument::parse(std::string_view text) {
  JsonDocument doc;
  doc.parser_ = std::make_unique<simdjson::dom::parser>();
  // The true flag lets simdjson copy the input into its own padded buffer, so neither `text` nor
  // `widened` has to outlive the document.
  auto parsed = doc.parser_->parse(text.data(), text.size(), true);
  // Only a number error leads to the retry; every other error goes straight to the message.
  if (parsed.error() == simdjson::NUMBER_ERROR) {
    const std::string widened = widen_big_integers(text);
    parsed = doc.parser_->parse(widened.data(), widened.size(), true);
  }
  if (parsed.error()) return fail(simdjson::error_message(parsed.error()));
  doc.root_ = parsed.value_unsafe();
  return doc;
}

// The last member with the key wins, which is the same rule append_compact_json uses for duplicate
// keys.
std::optional<JsonValue> find_member(JsonValue object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  std::optional<JsonValue> found;
  const simdjson::dom::object members = object.get_object().value_unsafe();
  for (auto member : members) {
    if (member.key == key) found = member.value;
  }
  return found;
}

std::string format_float(double value) {
  char buffer[64];
  // Without a precision, to_chars gives the shortest digits that read back to the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // position of the decimal point after the first digit
  const int trailing = point - length;
  // Traces: 1500 is "1.5e+03", giving digits "15" and point 4, so the result is "1500.0"; 0.25
  // gives "0.25"; 1e20 has point 21 and gives "1e20".
  if (trailing >= 0 && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(trailing), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    // A widened 2^64 prints as "1.8446744073709552e19", and 1.5e-7 prints as "1.5e-7".
    out += digits.substr(0, 1);
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

std::string describe_found(JsonValue value) {
  switch (value.type()) {
    case simdjson::dom::element_type::ARRAY: return "sequence";
    case simdjson::dom::element_type::OBJECT: return "map";
    case simdjson::dom::element_type::INT64:
      return "integer `" + std::to_string(value.get_int64().value_unsafe()) + "`";
    case simdjson::dom::element_type::UINT64:
      return "integer `" + std::to_string(value.get_uint64().value_unsafe()) + "`";
    case simdjson::dom::element_type::DOUBLE:
      return "floating point `" + format_float(value.get_double().value_unsafe()) + "`";
    case simdjson::dom::element_type::STRING:
      return "string " + quoted_for_message(value.get_string().value_unsafe());
    case simdjson::dom::element_type::BOOL:
      return value.get_bool().value_unsafe() ? "boolean `true`" : "boolean `false`";
    case simdjson::dom::element_type::NULL_VALUE: return "null";
  }
  return "unknown value";
}

void append_json_text(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t run = 0;  // start of the pending run of bytes that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes of 0x20 or more other than quote and backslash, including DEL and multi-byte UTF-8,
    // are copied unescaped in runs.
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u";
        append_hex(out, byte, 4);
    }
  }
  out.append(text.substr(run));
  out.push_back('"');
}

void append_compact_json(std::string& out, JsonValue value) {
  switch (value.type()) {
    case simdjson::dom::element_type::ARRAY: {
      out.push_back('[');
      bool first = true;
      const simdjson::dom::array items = value.get_array().value_unsafe();
      for (JsonValue item : items) {
        if (!first) out.push_back(',');
        first = false;
        append_compact_json(out, item);
      }
      out.push_back(']');
      return;
    }
    case simdjson::dom::element_type::OBJECT: {
      std::vector<std::pair<std::string_view, JsonValue>> members;
      const simdjson::dom::object object = value.get_object().value_unsafe();
      for (auto member : object) members.emplace_back(member.key, member.value);
      // stable_sort keeps duplicate keys in document order, so the last duplicate in the text ends
      // each run: {"b":1,"a":2,"a":3} becomes {"a":3,"b":1}.
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      out.push_back('{');
      bool first = true;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;  // the later one counts
        if (!first) out.push_back(',');
        first = false;
        append_json_text(out, members[i].first);
        out.push_back(':');
        append_compact_json(out, members[i].second);
      }
      out.push_back('}');
      return;
    }
    // Integers print exactly, while doubles, including integers widened at parse time, go through
    // format_float.
    case simdjson::dom::element_type::INT64: out += std::to_string(value.get_int64().value_unsafe()); return;
    case simdjson::dom::element_type::UINT64: out += std::to_string(value.get_uint64().value_unsafe()); return;
    case simdjson::dom::element_type::DOUBLE: out += format_float(value.get_double().value_unsafe()); return;
    case simdjson::dom::element_type::STRING: append_json_text(out, value.get_string().value_unsafe()); return;
    case simdjson::dom::element_type::BOOL: out += value.get_bool().value_unsafe() ? "true" : "false"; return;
    case simdjson::dom::element_type::NULL_VALUE: out += "null"; return;
  }
}

// Parse failure gives no value; success gives the value on one line with no whitespace.
std::optional<std::string> compact_json_text(std::string_view text) {
  auto doc = JsonDocument::parse(text);
  if (!doc) return std::nullopt;
  std::string out;
  append_compact_json(out, doc->root());
  return out;
}

}  // namespace dv
