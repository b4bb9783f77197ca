/*
 * Parses URL text into a ParsedUrl and decides whether a URL falls within a list of allowed
 * patterns. parse_url splits the scheme, an optional authority (host and port), and then the path,
 * query and fragment. It checks each part with the character, host and port rules here, fails with
 * a message on the first problem, and lowercases the scheme and host. url_matches_pattern parses
 * the pattern itself with parse_url after removing a trailing "*", compares scheme, host and
 * effective port exactly, and compares the path either exactly or by prefix. url_in_scope parses
 * the URL once and accepts it when any pattern matches, so an unparsable URL is never in scope.
 */
#include "shell/url_scope.hpp"

#include <algorithm>
#include <cctype>

namespace dv::shell {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Each byte goes through unsigned char so std::tolower gets a value it accepts, even for bytes
// above 0x7f.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Only these two schemes require an authority with a host and turn an empty path into "/", and
// only they have a default port.
bool is_special(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Printable ASCII that may stand in a path, query or fragment as written. Everything else
// (blanks, controls, non-ASCII, backslash, quotes, angle brackets) must come percent-encoded.
bool is_plain_url_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  // 0x20 is the space and 0x7f is DEL; every byte above 0x7f is non-ASCII, such as a byte of
  // UTF-8.
  if (u <= 0x20 || u >= 0x7f) return false;
  switch (c) {
    case '\\': case '"': case '<': case '>': case '`': case '{': case '}': case '|': case '^':
      return false;
    default:
      return true;
  }
}

// Every "%" starts a valid two-digit escape.
bool valid_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_plain_url_char(text[i])) return false;
    // A "%" needs two hex digits after it. In "a%4", i is 1 and i + 2 is 3, equal to the size, so
    // it fails; "a%41" passes.
    if (text[i] == '%' && (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2]))) return false;
  }
  return true;
}

bool valid_ipv4(std::string_view host) {
  int parts = 0;
  std::size_t i = 0;
  while (i <= host.size()) {
    std::size_t j = i;
    while (j < host.size() && is_digit(host[j])) ++j;
    const std::size_t len = j - i;
    if (len == 0 || len > 3 || (len > 1 && host[i] == '0')) return false;
    // At most three digits reach std::stoi, so it cannot overflow; "999" simply fails the 255
    // test.
    if (std::stoi(std::string(host.substr(i, len))) > 255) return false;
    ++parts;
    if (j == host.size()) break;
    if (host[j] != '.') return false;
    i = j + 1;
  }
  return parts == 4;
}

// Some parsers read a host whose last label is a number ("1", "0x7f") as an IPv4 address in
// one of several spellings; such a host is only taken as a plain dotted quad.
bool looks_numeric(std::string_view host) {
  // The last label is what follows the final ".". For "a.b.0x7f" that is "0x7f"; for "host." it is
  // empty, which is left to the label checks.
  const std::string_view last = host.substr(host.rfind('.') == std::string_view::npos ? 0 : host.rfind('.') + 1);
  if (last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), is_digit)) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X');
}

// A registered name of labels made of letters, digits and "-" (a label neither starts nor
// ends with "-"), an IPv4 address in dotted decimal, or a bracketed IPv6 address.
bool valid_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    // Four characters is the shortest bracketed literal, "[::]", and the inside must hold at least
    // one ":".
    if (host.size() < 4 || host.back() != ']') return false;
    const std::string_view inner = host.substr(1, host.size() - 2);
    return std::all_of(inner.begin(), inner.end(), [](char c) { return is_hex(c) || c == ':' || c == '.'; }) &&
           inner.find(':') != std::string_view::npos;
  }
  // Anything that looks numeric must be a proper dotted quad: no "0x7f.1", "2130706433" or "127.1".
  if (looks_numeric(host)) return valid_ipv4(host);
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view label = host.substr(start, end - start);
    // The empty-label test rejects a leading, trailing or doubled "."; 63 characters is the length
    // limit of a DNS label.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!is_alpha(c) && !is_digit(c) && c != '-') return false;
    }
    if (end == host.size()) break;
    start = end + 1;
  }
  // The 253-character limit on the whole name is checked only after every label has passed.
  return host.size() <= 253;
}

Result<int> parse_port(std::string_view text) {
  // At most five digits keeps the value below 100000, so the int cannot overflow. Leading zeros
  // pass, so "08080" is port 8080, while "0" and "65536" fail the range check.
  if (text.empty() || text.size() > 5) return fail("The URL has an invalid port.");
  int port = 0;
  for (char c : text) {
    if (!is_digit(c)) return fail("The URL has an invalid port.");
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return fail("The URL has an invalid port.");
  return port;
}

// Splits "path?query#fragment" into the URL's fields, checking each part's characters.
Status split_rest(std::string_view rest, ParsedUrl& url) {
  // The fragment is cut off first, at the first "#", so a "?" after it stays in the fragment:
  // "/a#b?c" gives path "/a" and fragment "b?c".
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.has_fragment = true;
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    url.has_query = true;
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = std::string(rest);
  // "#" may not appear again inside the fragment.
  if (!valid_text(url.path) || !valid_text(url.query) || !valid_text(url.fragment) ||
      url.fragment.find('#') != std::string::npos) {
    return fail("The URL holds characters that are not allowed.");
  }
  return {};
}

// Whether a path holds a "." or ".." segment, plain or percent-encoded.
bool has_dot_segment(std::string_view path) {
  // Each "/"-separated segment is lowercased, so "%2E" is caught as well: "/a/%2E%2E/b" returns
  // true. An empty path yields one empty segment and returns false.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string segment = lower(path.substr(start, end - start));
    if (segment == "." || segment == ".." || segment == "%2e" || segment == "%2e%2e" || segment == ".%2e" ||
        segment == "%2e.") {
      return true;
    }
    if (end == path.size()) break;
    start = end + 1;
  }
  return false;
}

bool path_matches(std::string_view path, std::string_view pattern_path) {
  if (pattern_path == "/*") return true;
  if (!pattern_path.empty() && pattern_path.back() == '*') {
    const std::string_view prefix = pattern_path.substr(0, pattern_path.size() - 1);
    return path.substr(0, prefix.size()) == prefix && !has_dot_segment(path);
  }
  return path == pattern_path;
}

}  // namespace

int default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

// A negative port means none was written, and the scheme's default applies; schemes other than
// http and https give -1 here as well.
int ParsedUrl::effective_port() const { return port >= 0 ? port : default_port(scheme); }

std::string ParsedUrl::origin() const {
  if (!has_authority) return {};
  std::string text = scheme + "://" + host;
  if (port >= 0 && port != default_port(scheme)) text += ":" + std::to_string(port);
  return text;
}

std::string ParsedUrl::to_string() const {
  // Without an authority the text starts with only the scheme and ":", with the path following
  // directly.
  std::string text = has_authority ? origin() : scheme + ":";
  text += path;
  if (has_query) text += "?" + query;
  if (has_fragment) text += "#" + fragment;
  return text;
}

Result<ParsedUrl> parse_url(std::string_view text) {
  ParsedUrl url;
  const auto colon = text.find(':');
  // The scheme is everything before the first ":" and must start with a letter, so "1a:x" and ":x"
  // both fail.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) {
    return fail("The URL has no scheme.");
  }
  for (char c : text.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return fail("The URL has no scheme.");
  }
  url.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // Without "//" there is no authority. That is refused for http and https; for other schemes the
  // whole rest becomes path, query and fragment.
  if (rest.substr(0, 2) != "//") {
    if (is_special(url.scheme)) return fail("The URL has no host.");
    if (Status s = split_rest(rest, url); !s) return fail(s.error());
    return url;
  }
  url.has_authority = true;
  rest = rest.substr(2);
  // The authority ends at the first "/", "?" or "#"; when none follows, nothing is left for path,
  // query or fragment.
  const auto authority_end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

  // Any user part ("name@host") is refused outright rather than split off.
  if (authority.find('@') != std::string_view::npos) return fail("The URL names a user.");
  std::string_view host = authority;
  // The port follows the last ":" that is outside an IPv6 literal's brackets.
  const auto bracket = authority.rfind(']');
  const auto port_colon = authority.rfind(':');
  // For "[::1]:8080" the last "]" is at 4 and the last ":" at 5, so the port is 8080 and the host
  // is "[::1]". For "[::1]" the last ":" lies inside the brackets, so no port is read.
  if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
    auto port = parse_port(authority.substr(port_colon + 1));
    if (!port) return fail(port.error());
    url.port = *port;
    host = authority.substr(0, port_colon);
  }
  if (host.empty()) {
    if (is_special(url.scheme) || url.port >= 0) return fail("The URL has no host.");
  } else if (!valid_host(host)) {
    return fail("The URL has an invalid host.");
  }
  url.host = lower(host);
  if (Status s = split_rest(rest, url); !s) return fail(s.error());
  if (!url.path.empty() && url.path.front() != '/') return fail("The URL has an invalid path.");
  if (url.path.empty() && is_special(url.scheme)) url.path = "/";
  return url;
}

bool url_matches_pattern(const ParsedUrl& url, std::string_view pattern) {
  const auto colon = pattern.find(':');
  if (colon == std::string_view::npos) return false;
  // The pattern's scheme is compared case-insensitively, so "HTTPS:*" matches a parsed "https"
  // URL.
  if (lower(pattern.substr(0, colon)) != url.scheme) return false;
  const std::string_view rest = pattern.substr(colon + 1);
  if (rest == "*") return true;
  if (rest == "//*") return url.has_authority && !url.host.empty();
  if (rest.substr(0, 2) != "//" || !url.has_authority) return false;

  auto parsed = parse_url(pattern.substr(0, pattern.size() - (pattern.back() == '*' ? 1 : 0)));
  if (!parsed || !parsed->has_authority) return false;
  const ParsedUrl& p = *parsed;
  if (p.host != url.host || p.effective_port() != url.effective_port()) return false;
  const std::string pattern_path = p.path + (pattern.back() == '*' ? "*" : "");
  return path_matches(url.path, pattern_path);
}

bool url_in_scope(std::string_view url, const std::vector<std::string>& patterns) {
  auto parsed = parse_url(url);
  // A URL that parse_url rejects is out of scope whatever the patterns are.
  if (!parsed) return false;
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return url_matches_pattern(*parsed, pattern); });
}

}  // namespace dv::shell
