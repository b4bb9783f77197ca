// The permission check of plugin calls and the URL scopes behind it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/app_config.hpp"
#include "shell/policy/permissions.hpp"
#include "shell/policy/url_scope.hpp"

namespace dv::shell {
namespace {

// This is the page origin the capability grants: scheme and host, with no port and no trailing
// slash. The cases below vary it to show that only this exact text passes.
const std::string kOrigin = "dovanta://localhost";

// A case holds one plugin call and its expected outcome. refusal holds the expected error text,
// and an empty refusal means the call must be granted.
struct CallCase {
  const char* name;
  const char* window;
  std::string origin;
  const char* key;
  // This is the address the call would fetch. nullopt stands for a call that carries none, which
  // the dialog and opener commands accept but an HTTP command is refused for.
  std::optional<std::string> url;
  std::string_view refusal;  // empty: granted
};

// Each refusal case breaks one condition and keeps the others right. The conditions are a listed
// key, the window label "main", the exact own origin, and, for HTTP commands, an address inside
// the scope. So each expected text pins down which check caught the call.
TEST(CheckPluginCall, GrantsOnlyListedCommandsForTheMainWindowAndOurPage) {
  // The granted cases show that the HTTP scope compares parsed parts, not raw text. An upper-case
  // scheme and host, or a written-out 443, still match, and a host with no path passes. Keys match
  // byte for byte, so a trailing blank or an upper-case letter in the key fails.
  const CallCase cases[] = {
      {"dialog message", "main", kOrigin, "plugin:dialog|message", std::nullopt, ""},
      {"dialog save", "main", kOrigin, "plugin:dialog|save", std::nullopt, ""},
      {"opener open_path", "main", kOrigin, "plugin:opener|open_path", std::nullopt, ""},
      {"opener reveal", "main", kOrigin, "plugin:opener|reveal_item_in_dir", std::nullopt, ""},
      {"update document", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example/downloads/dovanta/version.json", ""},
      {"www server", "main", kOrigin, "plugin:http|fetch_send", "https://www.quenwick.example/x", ""},
      {"server without path", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example", ""},
      {"upper-case scheme and host", "main", kOrigin, "plugin:http|fetch", "HTTPS://WWW.QUENWICK.EXAMPLE/a", ""},
      {"default port written out", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example:443/a", ""},
      // Commands outside the capability, whatever else is right.
      {"window change", "main", kOrigin, "plugin:window|set_title", std::nullopt, kNotGranted},
      {"shell execute", "main", kOrigin, "plugin:shell|execute", std::nullopt, kNotGranted},
      {"file system", "main", kOrigin, "plugin:fs|read_file", std::nullopt, kNotGranted},
      {"near miss of a key", "main", kOrigin, "plugin:http|fetch ", "https://quenwick.example/", kNotGranted},
      {"key case", "main", kOrigin, "plugin:Dialog|message", std::nullopt, kNotGranted},
      {"host command is no plugin key", "main", kOrigin, "init_app", std::nullopt, kNotGranted},
      // Other windows.
      {"other window", "settings", kOrigin, "plugin:dialog|message", std::nullopt, kWrongWindow},
      {"window label case", "Main", kOrigin, "plugin:dialog|message", std::nullopt, kWrongWindow},
      {"empty window", "", kOrigin, "plugin:dialog|message", std::nullopt, kWrongWindow},
      // Remote origins have no permission, the maker's own server included.
      {"maker's server", "main", "https://quenwick.example", "plugin:dialog|message", std::nullopt, kWrongOrigin},
      {"http localhost", "main", "http://localhost", "plugin:opener|open_url", std::nullopt, kWrongOrigin},
      {"look-alike host", "main", "dovanta://localhost.evil.test", "plugin:dialog|message", std::nullopt, kWrongOrigin},
      {"other port", "main", "dovanta://localhost:8080", "plugin:dialog|message", std::nullopt, kWrongOrigin},
      {"opaque origin", "main", "null", "plugin:dialog|message", std::nullopt, kWrongOrigin},
      {"no origin", "main", "", "plugin:dialog|message", std::nullopt, kWrongOrigin},
      // The HTTP scope.
      {"no URL given", "main", kOrigin, "plugin:http|fetch", std::nullopt, kUrlNotAllowed},
      {"plain http", "main", kOrigin, "plugin:http|fetch", "http://quenwick.example/x", kUrlNotAllowed},
      {"file URL", "main", kOrigin, "plugin:http|fetch", "file:///etc/passwd", kUrlNotAllowed},
      {"other server", "main", kOrigin, "plugin:http|fetch", "https://example.org/", kUrlNotAllowed},
      {"suffix look-alike", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example.evil.test/", kUrlNotAllowed},
      {"prefix look-alike", "main", kOrigin, "plugin:http|fetch", "https://xquenwick.example/", kUrlNotAllowed},
      {"subdomain", "main", kOrigin, "plugin:http|fetch", "https://api.quenwick.example/", kUrlNotAllowed},
      {"server name in the path", "main", kOrigin, "plugin:http|fetch", "https://evil.test/quenwick.example/", kUrlNotAllowed},
      {"user name", "main", kOrigin, "plugin:http|fetch", "https://user@quenwick.example/", kUrlNotAllowed},
      {"server as user name", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example@evil.test/", kUrlNotAllowed},
      {"backslash before @", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example\\@evil.test/", kUrlNotAllowed},
      {"other port", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example:8443/", kUrlNotAllowed},
      {"http port on https", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example:80/", kUrlNotAllowed},
      {"no slashes", "main", kOrigin, "plugin:http|fetch", "https:quenwick.example/", kUrlNotAllowed},
      {"leading blank", "main", kOrigin, "plugin:http|fetch", " https://quenwick.example/", kUrlNotAllowed},
      {"line break in path", "main", kOrigin, "plugin:http|fetch", "https://quenwick.example/a\r\nHost: evil", kUrlNotAllowed},
      {"encoded host", "main", kOrigin, "plugin:http|fetch", "https://quenwick%2eexample/", kUrlNotAllowed},
  };
  // Granted cases print status.error() on failure, so a wrongly refused call shows the reason it
  // got.
  for (const CallCase& c : cases) {
    const Status status = check_plugin_call(config::main_capability(), c.window, c.origin, c.key, c.url);
    if (c.refusal.empty()) {
      EXPECT_TRUE(status.ok()) << c.name << ": " << status.error();
    } else {
      // EXPECT rather than ASSERT lets the remaining cases run. The following if keeps error()
      // from being read on a status that came back ok.
      EXPECT_FALSE(status.ok()) << c.name;
      if (!status.ok()) {
        EXPECT_EQ(status.error(), c.refusal) << c.name;
      }
    }
  }
}

TEST(CheckPluginCall, TheLoopbackTestScopeAddsOneServerAndNothingElse) {
  // for_automation wraps the scope in a status, which is asserted ok before the scope is reached
  // through &*.
  const auto test_scope = LoopbackTestScope::for_automation("http://127.0.0.1:4567/");
  ASSERT_TRUE(test_scope.ok()) << test_scope.error();
  // The lambda fixes every argument but the URL and the scope. The scope goes in as an extra last
  // argument, and nullptr stands for no test scope.
  const auto check = [&](const std::string& url, const LoopbackTestScope* scope) {
    return check_plugin_call(config::main_capability(), "main", kOrigin, "plugin:http|fetch", url, scope).ok();
  };
  // Only the exact host text and port of the added server match. Port 4568 fails, and localhost
  // fails even though it names a loopback address. Without the scope, the same address is refused.
  EXPECT_TRUE(check("http://127.0.0.1:4567/doc", &*test_scope));
  EXPECT_FALSE(check("http://127.0.0.1:4567/doc", nullptr));
  EXPECT_FALSE(check("http://127.0.0.1:4568/doc", &*test_scope));
  EXPECT_FALSE(check("http://localhost:4567/doc", &*test_scope));
  EXPECT_FALSE(check("https://evil.test/", &*test_scope));
  // The normal HTTP scope still applies next to the test scope.
  EXPECT_TRUE(check("https://quenwick.example/x", &*test_scope));
  // The test scope widens URL scopes only: it grants no command.
  EXPECT_FALSE(check_plugin_call(config::main_capability(), "main", kOrigin, "plugin:fs|read_file",
                                 "http://127.0.0.1:4567/doc", &*test_scope)
                   .ok());
}

// Accepted forms include localhost and the bracketed IPv6 loopback as well as 127.0.0.1. The
// refused forms show that a port is required, the scheme must be plain http, the host must be
// loopback, and no user name may appear. Neither "*" nor empty text widens the scope.
TEST(LoopbackTestScope, AcceptsOnlyPlainHttpLoopbackAddressesWithAPort) {
  for (const char* good : {"http://127.0.0.1:8080/", "http://localhost:1/x", "http://[::1]:9000"}) {
    EXPECT_TRUE(LoopbackTestScope::for_automation(good).ok()) << good;
  }
  for (const char* bad : {"http://127.0.0.1/", "https://127.0.0.1:8080/", "http://10.0.0.1:8080/",
                          "http://quenwick.example:80/", "http://127.0.0.1.evil.test:80/", "http://user@127.0.0.1:80/",
                          "*", ""}) {
    EXPECT_FALSE(LoopbackTestScope::for_automation(bad).ok()) << bad;
  }
}

// The opener scope admits http, https, mailto and tel in any letter case. It refuses user names,
// schemes such as javascript, file, data and ftp, http(s) addresses without a "//" host part,
// blanks or line breaks inside the address, and a space in a telephone number.
TEST(OpenerScope, AdmitsWebMailAndTelephoneAddressesOnly) {
  const auto& scope = config::opener_url_scope();
  for (const char* good : {"https://quenwick.example/download", "http://example.org", "HTTPS://Example.org/A",
                           "mailto:planner@example.org", "MAILTO:planner@example.org", "tel:+15551234567",
                           "https://example.org:8443/x?y=1#z"}) {
    EXPECT_TRUE(url_in_scope(good, scope)) << good;
  }
  for (const char* bad : {"javascript:alert(1)", "JavaScript:alert(1)", "file:///etc/passwd", "FILE:///etc/passwd",
                          "data:text/html,hi", "ftp://example.org/", "smb://server/share", "vbscript:x",
                          "https://user@evil.test/", "https://user:pw@evil.test/", "http:///path", "https:example.org",
                          "//example.org/", "example.org", "https://exa mple.org/", "https://example.org/\n",
                          "tel:+1 555", "mailto:a@b.example\r\nbcc:x"}) {
    EXPECT_FALSE(url_in_scope(bad, scope)) << bad;
  }
}

TEST(ParseUrl, NormalisesSchemeHostAndDefaultPort) {
  const struct {
    const char* text;
    const char* normalised;
    const char* origin;
  } cases[] = {
      {"HTTPS://WWW.Quenwick.Example:443/Path?Q=1#Top", "https://www.quenwick.example/Path?Q=1#Top",
       "https://www.quenwick.example"},
      {"http://example.org", "http://example.org/", "http://example.org"},
      {"http://example.org:8080?x", "http://example.org:8080/?x", "http://example.org:8080"},
      {"http://[::1]:9000/a", "http://[::1]:9000/a", "http://[::1]:9000"},
      {"dovanta://localhost/index.html#/month", "dovanta://localhost/index.html#/month", "dovanta://localhost"},
      {"Mailto:someone@example.org?subject=Rota", "mailto:someone@example.org?subject=Rota", ""},
      {"https://example.org/a%20b", "https://example.org/a%20b", "https://example.org"},
  };
  for (const auto& c : cases) {
    const auto url = parse_url(c.text);
    ASSERT_TRUE(url.ok()) << c.text << ": " << url.error();
    EXPECT_EQ(url->to_string(), c.normalised) << c.text;
    EXPECT_EQ(url->origin(), c.origin) << c.text;
    // origin_of on the raw text must give the same origin as the parsed URL.
    EXPECT_EQ(origin_of(c.text), c.origin) << c.text;
  }
}

// A request is made from the handle that the scope check read: libcurl's own text of it must
// be the address the checked parts describe.
TEST(ParseUrl, KeepsLibcurlsHandleOfTheAddressItChecked) {
  // The read-back uses CURLU_NO_DEFAULT_PORT, so it follows the same default-port rule as
  // to_string. The dot-segment address shows that the handle holds the resolved path, not the
  // written one.
  for (const char* text : {"HTTPS://WWW.Quenwick.Example:443/Path?Q=1#Top", "http://example.org",
                           "http://[::1]:9000/a", "https://quenwick.example/downloads/../admin",
                           "https://example.org:8443/x?y=1", "dovanta://localhost/index.html#/month"}) {
    const auto url = parse_url(text);
    ASSERT_TRUE(url.ok()) << text << ": " << url.error();
    ASSERT_NE(url->handle, nullptr) << text;
    // curl_url_get allocates the string it hands back, and that string is released with curl_free
    // after the comparison.
    char* read_back = nullptr;
    ASSERT_EQ(curl_url_get(url->handle.get(), CURLUPART_URL, &read_back, CURLU_NO_DEFAULT_PORT), CURLUE_OK) << text;
    EXPECT_EQ(std::string(read_back), url->to_string()) << text;
    curl_free(read_back);
  }
  // "/downloads/../admin" resolves to "/admin", so a path scope sees the real target rather than
  // the written prefix.
  EXPECT_EQ(parse_url("https://quenwick.example/downloads/../admin")->path, "/admin");
  // A mailto address parses without a libcurl handle, so any code that uses handle must allow for
  // null.
  EXPECT_EQ(parse_url("mailto:planner@example.org")->handle, nullptr);
}

// parse_url refuses each of these forms outright instead of choosing one reading. The notes beside
// each form name its trait: numeric host shorthands, port forms, bad labels, escapes in the host
// or path, a second fragment, or a malformed scheme.
TEST(ParseUrl, RefusesWhatAnotherParserMightReadDifferently) {
  for (const char* bad : {
           "https://0x7f.1/",            // hexadecimal address parts
           "https://example.0x7f/",      //
           "https://2130706433/",        // an address written as one number
           "https://127.1/",             // a shortened address
           "https://256.1.1.1/",         // an octet out of range
           "https://010.0.0.1/",         // leading zero (octal to some parsers)
           "https://example.org:0/",     // port out of range
           "https://example.org:65536/", //
           "https://example.org:80a/",   //
           "https://example.org:/",      // empty port
           "https://-example.org/",      // label starting with "-"
           "https://exa_mple.org/",      // underscore
           "https://ex%61mple.org/",     // percent-encoding in the host
           "https://bücher.example/",    // non-ASCII host
           "https://example.org/a%zz",   // broken escape
           "https://example.org/a%4",    //
           "https://example.org/a\\b",   // backslash in the path
           "https://example.org/a#b#c",  // second "#"
           "https://[::1/",              // unclosed IPv6 literal
           "1http://example.org/",       // scheme must start with a letter
           ":example",                   // empty scheme
           "no scheme at all",
       }) {
    EXPECT_FALSE(parse_url(bad).ok()) << bad;
  }
}

// A pattern ending in "*" matches any path below its prefix, including the slash, so "/downloads"
// alone fails. A pattern without "*" needs the exact path. A ".." escape or its encoded form
// fails. The ports must agree, with the default port left out on both sides. Scheme and host
// compare regardless of case, and a pattern that is not a URL matches nothing.
TEST(UrlMatchesPattern, PathPrefixesAndPorts) {
  const struct {
    const char* url;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"https://quenwick.example/downloads/dovanta/version.json", "https://quenwick.example/downloads/*", true},
      {"https://quenwick.example/downloads", "https://quenwick.example/downloads/*", false},
      {"https://quenwick.example/downloads/../admin", "https://quenwick.example/downloads/*", false},
      {"https://quenwick.example/downloads/%2e%2e/admin", "https://quenwick.example/downloads/*", false},
      {"https://quenwick.example/version.json", "https://quenwick.example/version.json", true},
      {"https://quenwick.example/version.jsonx", "https://quenwick.example/version.json", false},
      {"https://quenwick.example:8443/", "https://quenwick.example:8443/*", true},
      {"https://quenwick.example/", "https://quenwick.example:8443/*", false},
      {"http://quenwick.example/", "HTTP://Quenwick.Example/*", true},
      {"tel:+1555", "tel:*", true},
      {"tel:+1555", "mailto:*", false},
      {"https://quenwick.example/", "not a pattern", false},
  };
  for (const auto& c : cases) {
    // Each URL must parse; the pattern is passed as raw text.
    const auto url = parse_url(c.url);
    ASSERT_TRUE(url.ok()) << c.url;
    EXPECT_EQ(url_matches_pattern(*url, c.pattern), c.matches) << c.url << " against " << c.pattern;
  }
}

}  // namespace
}  // namespace dv::shell
