#include "shell/policy/url_scope.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace dv::shell {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

bool is_special(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Printable ASCII that may stand in a URL as written. Everything else (blanks, controls,
// non-ASCII, backslash, quotes, angle brackets) must come percent-encoded.
bool is_plain_url_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7f) return false;
  switch (c) {
    case '\\': case '"': case '<': case '>': case '`': case '{': case '}': case '|': case '^':
      return false;
    default:
      return true;
  }
}

// Plain characters only, and every "%" starts a valid two-digit escape.
bool valid_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_plain_url_char(text[i])) return false;
    if (text[i] == '%' && (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2]))) return false;
  }
  return true;
}

// Some readers take a host whose last label is a number ("1", "0x7f") as an IPv4 address in
// one of several spellings; such a host is only admitted as a plain dotted quad.
bool looks_numeric(std::string_view host) {
  const std::string_view last = host.substr(host.rfind('.') == std::string_view::npos ? 0 : host.rfind('.') + 1);
  if (last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), is_digit)) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X');
}

// A registered name of labels made of letters, digits and "-" (a label neither starts nor
// ends with "-"), an IPv4 address in dotted decimal, or a bracketed IPv6 address.
bool valid_host(const std::string& host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    in6_addr address{};
    return host.back() == ']' && inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) == 1;
  }
  if (looks_numeric(host)) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;  // four decimal parts, no leading zeros
  }
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string::npos) end = host.size();
    const std::string_view label = std::string_view(host).substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!is_alpha(c) && !is_digit(c) && c != '-') return false;
    }
    if (end == host.size()) break;
    start = end + 1;
  }
  return host.size() <= 253;
}

// One part of libcurl's handle as written (not decoded); nullopt when the URL has none.
std::optional<std::string> curl_part(CURLU* handle, CURLUPart what) {
  char* text = nullptr;
  if (curl_url_get(handle, what, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// A URL without authority ("mailto:…", "tel:…"), which libcurl does not read: the scheme,
// then the path, query and fragment as written.
Result<ParsedUrl> parse_opaque_url(std::string_view text, std::string scheme) {
  ParsedUrl url;
  url.scheme = std::move(scheme);
  std::string_view rest = text.substr(url.scheme.size() + 1);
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
  return url;
}

// Reads a URL with an authority through libcurl and takes its parts from libcurl's handle.
// The authority must read back exactly as written (apart from letter case): libcurl reads
// "127.1", "0x7f.1", "%61" in a host, "http:/x" or "http:///x" its own way, and such
// addresses are refused rather than silently rewritten.
Result<ParsedUrl> parse_authority_url(std::string_view text, std::string scheme) {
  std::shared_ptr<CURLU> handle(curl_url(), curl_url_cleanup);
  if (!handle) return fail("The URL could not be read.");
  const std::string owned(text);
  if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return fail("The URL could not be read.");
  }
  if (curl_part(handle.get(), CURLUPART_USER) || curl_part(handle.get(), CURLUPART_PASSWORD) ||
      curl_part(handle.get(), CURLUPART_OPTIONS)) {
    return fail("The URL names a user.");
  }
  ParsedUrl url;
  url.scheme = std::move(scheme);
  url.has_authority = true;
  url.host = lower(curl_part(handle.get(), CURLUPART_HOST).value_or(""));
  if (const auto port = curl_part(handle.get(), CURLUPART_PORT)) {
    url.port = std::stoi(*port);  // libcurl has read it as a decimal number up to 65535
    if (url.port < 1) return fail("The URL has an invalid port.");
  }
  if (url.host.empty()) {
    if (is_special(url.scheme) || url.port >= 0) return fail("The URL has no host.");
  } else if (!valid_host(url.host)) {
    return fail("The URL has an invalid host.");
  }
  const std::string written = lower(text);
  const std::string authority = url.scheme + "://" + url.host + (url.port >= 0 ? ":" + std::to_string(url.port) : "");
  if (written.compare(0, authority.size(), authority) != 0 ||
      (written.size() > authority.size() && std::string_view("/?#").find(written[authority.size()]) == std::string_view::npos)) {
    return fail("The URL has an invalid host.");
  }
  url.path = curl_part(handle.get(), CURLUPART_PATH).value_or("");
  if (auto query = curl_part(handle.get(), CURLUPART_QUERY)) {
    url.has_query = true;
    url.query = std::move(*query);
  }
  if (auto fragment = curl_part(handle.get(), CURLUPART_FRAGMENT)) {
    url.has_fragment = true;
    url.fragment = std::move(*fragment);
  }
  // The handle carries the host as it was checked, lower-case, for whoever connects with it.
  if (curl_url_set(handle.get(), CURLUPART_HOST, url.host.empty() ? nullptr : url.host.c_str(), 0) != CURLUE_OK) {
    return fail("The URL could not be read.");
  }
  url.handle = std::move(handle);
  return url;
}

bool has_dot_segment(std::string_view path) {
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

// libcurl removes plain "." and ".." segments; encoded ones stay, and a server may still
// decode them, so a path prefix admits no such segment.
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

int ParsedUrl::effective_port() const { return port >= 0 ? port : default_port(scheme); }

std::string ParsedUrl::origin() const {
  if (!has_authority) return {};
  std::string text = scheme + "://" + host;
  if (port >= 0 && port != default_port(scheme)) text += ":" + std::to_string(port);
  return text;
}

std::string ParsedUrl::to_string() const {
  std::string text = has_authority ? origin() : scheme + ":";
  text += path;
  if (has_query) text += "?" + query;
  if (has_fragment) text += "#" + fragment;
  return text;
}

Result<ParsedUrl> parse_url(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) {
    return fail("The URL has no scheme.");
  }
  for (char c : text.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return fail("The URL has no scheme.");
  }
  if (!valid_text(text) || text.find('#') != text.rfind('#')) {
    return fail("The URL holds characters that are not allowed.");
  }
  std::string scheme = lower(text.substr(0, colon));
  if (text.substr(colon + 1, 2) == "//") return parse_authority_url(text, std::move(scheme));
  if (is_special(scheme)) return fail("The URL has no host.");
  return parse_opaque_url(text, std::move(scheme));
}

bool url_matches_pattern(const ParsedUrl& url, std::string_view pattern) {
  const auto colon = pattern.find(':');
  if (colon == std::string_view::npos) return false;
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
  if (!parsed) return false;
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return url_matches_pattern(*parsed, pattern); });
}

}  // namespace dv::shell
