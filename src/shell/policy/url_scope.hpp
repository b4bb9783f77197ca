// Strict URL parsing and matching of URLs against scope patterns. Scopes compare parsed
// parts (scheme, host, port, path), never raw text, so look-alike hosts, user names in the
// authority, odd ports and case tricks cannot slip through. URLs with an authority are read
// by libcurl, the same reader that makes HTTP requests, and keep libcurl's handle.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

struct Curl_URL;  // libcurl's URL handle, CURLU

namespace dv::shell {

struct ParsedUrl {
  std::string scheme;          // lower-case, without ":"
  bool has_authority = false;  // "//" followed the scheme
  std::string host;            // lower-case; IPv6 literals keep their brackets
  int port = -1;               // the explicit port, -1 when none was given
  std::string path;            // as written; "/" for an http(s) URL written without a path
  std::string query;           // without "?", empty when none
  bool has_query = false;
  std::string fragment;        // without "#"
  bool has_fragment = false;
  // libcurl's reading of a URL with an authority, from which the parts above were taken (the
  // host lower-cased); null for a URL without one. A request made from this handle goes to
  // exactly the address that was checked.
  std::shared_ptr<Curl_URL> handle;

  // The port a connection uses: the explicit one, else the scheme's default (-1 when unknown).
  int effective_port() const;
  // The normalised text: scheme and host lower-case, a default port dropped.
  std::string to_string() const;
  // "scheme://host[:port]" (no default port); empty for a URL without authority.
  std::string origin() const;
};

// Parses an absolute URL strictly: ASCII only, no white space or control characters, no
// backslash, no user name or password in the authority, a host of letters, digits, "-" and
// ".", an IPv4 address or a bracketed IPv6 address; http and https need a host. The
// authority must read back from libcurl as written, so no other spelling of an address
// (shortened or numeric IPv4, encoded host, missing or extra slashes) gets through.
Result<ParsedUrl> parse_url(std::string_view text);

// The default port of a scheme (80 for http, 443 for https), -1 when it has none.
int default_port(std::string_view scheme);

// Whether `url` matches one scope pattern. Pattern forms: "scheme:*" (any URL of that
// scheme), "scheme://*" (any host), "scheme://host[:port]/path" where a trailing "*" of the
// path matches any rest of it ("/*": any path on that server). Hosts compare exactly after
// lower-casing; a pattern without a port admits only the scheme's default port.
bool url_matches_pattern(const ParsedUrl& url, std::string_view pattern);

// Whether the URL text parses and matches at least one of the patterns.
bool url_in_scope(std::string_view url, const std::vector<std::string>& patterns);

}  // namespace dv::shell
