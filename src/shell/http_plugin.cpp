/*
 * Performs a page's GET request through libcurl one hop at a time, so that each address can be
 * checked against the capability's URL scope before it is contacted. http_fetch_command parses the
 * JSON arguments with read_request and read_headers, and turns the result into the reply text.
 * http_fetch checks the method and headers, then loops over hops. For each hop, fetch_once sets up
 * a fresh easy handle whose callbacks, on_header and on_body, fill a Transfer. One deadline, set
 * before the first hop, bounds all hops together.
 */
#include "shell/http_plugin.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "shell/policy/url_scope.hpp"

namespace dv::shell {
namespace {

using Clock = std::chrono::steady_clock;
// The connect limit is also cut to whatever remains of the shared deadline: with 4 s left, a hop
// gets 4 s to connect, not 10.
constexpr std::chrono::milliseconds kConnectTimeout{10'000};
// Covers the whole fetch with every redirection, not one hop: http_fetch sets one deadline and
// each fetch_once gets only the time still left.
constexpr std::chrono::milliseconds kTotalTimeout{30'000};

// What one transfer collects: the body (capped) and the headers of the last response.
struct Transfer {
  std::string body;
  // Set by on_body when the cap would be crossed, so the resulting write error is reported as a
  // size failure rather than a transfer failure.
  bool too_large = false;
  std::string status_text;
  HeaderList headers;
};

// libcurl's write callback; returning fewer bytes than given aborts the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // A chunk that would cross the cap is refused whole, so the stored body never exceeds
  // kMaxBodyBytes: with 10 bytes of room left, a 20-byte chunk is refused entirely.
  if (transfer->body.size() + n > kMaxBodyBytes) {
    transfer->too_large = true;
    return 0;  // makes curl stop with a write error
  }
  transfer->body.append(data, n);
  return n;
}

// Strips spaces and tabs at the front, and also CR and LF at the back, since header lines arrive
// ending in CRLF.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The characters allowed in HTTP field names: letters, digits and the fifteen listed symbols.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty name is no token.
bool is_token(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char); }

// Header bytes are Latin-1 to the page (as a browser reads them); carried as UTF-8 text.
std::string latin1_to_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      text += c;
    } else {
      // Each byte of 0x80 or more becomes two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0|3) and 0xA9
      // (0x80|0x29).
      text += static_cast<char>(0xC0 | (u >> 6));
      text += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return text;
}

// libcurl's header callback, called once per line, including the status line and the blank line
// ending each response. Every line is accepted by returning n; lines with no colon, such as the
// blank one, are ignored.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line = trim(std::string_view(data, n));
  if (line.substr(0, 5) == "HTTP/") {
    // A new status line (also after an interim 1xx answer): start this response afresh.
    transfer->headers.clear();
    transfer->status_text.clear();
    // For "HTTP/1.1 404 Not Found" the first space precedes the code and the second the reason
    // phrase; "HTTP/2 200" has no second space, so status_text stays empty.
    const auto code_start = line.find(' ');
    const auto text_start = code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
    if (text_start != std::string_view::npos) transfer->status_text = latin1_to_utf8(trim(line.substr(text_start + 1)));
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // A header the page could not hold (a name that is no token, a NUL in the value) is left out.
    const std::string_view name = line.substr(0, colon);
    // Only the value is trimmed, so a space before the colon makes the name fail is_token and the
    // header is dropped.
    const std::string_view value = trim(line.substr(colon + 1));
    if (is_token(name) && value.find('\0') == std::string_view::npos) {
      transfer->headers.emplace_back(std::string(name), latin1_to_utf8(value));
    }
  }
  return n;
}

// Only these codes lead to another hop; 300 or 304, for example, reach the page as the final
// response.
bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header names must be tokens; values may not break the request's lines. The Host header
// is the transfer's own.
Status check_headers(const HeaderList& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) {
      return fail("The request has an invalid header name.");
    }
    // The explicit length of 3 keeps the NUL in the set; the literal alone would end at it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return fail("The request has an invalid header value.");
    }
    // Compared in lower case, so "HOST" and "Host" are refused alike.
    std::string lower_name = name;
    std::transform(lower_name.begin(), lower_name.end(), lower_name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower_name == "host") return fail("The request may not set the Host header.");
  }
  return {};
}

// Owners that free the easy handle and the header list on every return from fetch_once, early ones
// included.
struct CurlEasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

struct Hop {
  HttpResponse response;
  std::string redirect_url;  // empty when the answer is not a redirection
};

// One request without following redirections, to the address libcurl read for the scope check.
Result<Hop> fetch_once(CURLU* url, const HeaderList& headers, Clock::time_point deadline) {
  const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // No time left fails before any connection is made.
  if (remaining.count() <= 0) return fail("The request timed out.");

  CurlEasy curl(curl_easy_init());
  if (!curl) return fail("The request could not be prepared.");
  curl_slist* raw_list = nullptr;
  for (const auto& [name, value] : headers) {
    // libcurl sends "Name;" as a header with an empty value, whereas "Name:" with nothing after it
    // would remove a header libcurl adds itself.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* next = curl_slist_append(raw_list, line.c_str());
    // The list built so far is freed here because no CurlList owns it yet.
    if (next == nullptr) {
      curl_slist_free_all(raw_list);
      return fail("The request could not be prepared.");
    }
    raw_list = next;
  }
  CurlList list(raw_list);
  const std::string user_agent = std::string(config::kProductName) + "/" + std::string(config::kVersion);

  Transfer transfer;
  CURL* c = curl.get();
  // The transfer uses the same URL handle that passed the scope check, so the address contacted is
  // the one that was checked.
  curl_easy_setopt(c, CURLOPT_CURLU, url);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // libcurl never follows a redirection itself; http_fetch checks each target and starts a new hop
  // for it.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
  // libcurl must not use signals when it runs on a worker thread, as this blocking call does.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(remaining, kConnectTimeout).count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
  // Refuses at once a response that announces a larger size; bodies of unknown length are still
  // capped by on_body.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  // An empty string offers every encoding libcurl supports and has it decode the body, so on_body
  // counts decoded bytes.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);

  const CURLcode code = curl_easy_perform(c);
  // too_large is tested first because a refused chunk surfaces from libcurl as a write error code.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail("The response is too large.");
  if (code == CURLE_OPERATION_TIMEDOUT) return fail("The request timed out.");
  if (code != CURLE_OK) return fail(std::string("The request failed: ") + curl_easy_strerror(code));

  Hop hop;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &hop.response.status);
  if (is_redirect(hop.response.status)) {
    char* location = nullptr;
    // libcurl resolves the Location target even with following off. A redirect code without
    // Location leaves redirect_url empty, so http_fetch returns that answer as the final response.
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
      hop.redirect_url = location;
    }
  }
  hop.response.status_text = std::move(transfer.status_text);
  hop.response.headers = std::move(transfer.headers);
  hop.response.body = std::move(transfer.body);
  return hop;
}

// Accepts null (no headers), an object of name to text, or an array of [name, value] pairs. Only
// the array form can repeat a name or keep a chosen order, since nlohmann's default object keeps
// its keys sorted and unique.
Result<HeaderList> read_headers(const nlohmann::json& value) {
  HeaderList headers;
  if (value.is_null()) return headers;
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (!item.is_string()) return fail("Header values must be texts.");
      headers.emplace_back(name, item.get<std::string>());
    }
    return headers;
  }
  if (!value.is_array()) return fail("The headers must be a list of [name, value] pairs.");
  for (const auto& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return fail("The headers must be a list of [name, value] pairs.");
    }
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return headers;
}

Result<HttpRequest> read_request(std::string_view args_json) {
  // Parsing with exceptions off turns malformed JSON into a discarded value, which becomes a
  // rejection text.
  const nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
  if (args.is_discarded() || !args.is_object()) return fail("The fetch arguments must be an object.");
  HttpRequest request;
  const auto url = args.find("url");
  if (url == args.end() || !url->is_string()) return fail("The fetch needs a url text.");
  request.url = url->get<std::string>();
  if (const auto method = args.find("method"); method != args.end() && !method->is_null()) {
    if (!method->is_string()) return fail("The method must be a text.");
    request.method = method->get<std::string>();
  }
  if (const auto headers = args.find("headers"); headers != args.end()) {
    auto list = read_headers(*headers);
    if (!list) return fail(list.error());
    request.headers = std::move(*list);
  }
  // Missing or null keeps the default of 10; 25 becomes 10, while -1 or 2.5 is refused.
  if (const auto max = args.find("maxRedirections"); max != args.end() && !max->is_null()) {
    if (!max->is_number_integer() || max->get<long long>() < 0) {
      return fail("maxRedirections must be a whole number of 0 or more.");
    }
    request.max_redirections = static_cast<int>(std::min<long long>(max->get<long long>(), kMaxRedirections));
  }
  return request;
}

}  // namespace

Result<HttpResponse> http_fetch(const HttpRequest& request, const LoopbackTestScope* test_scope) {
  static std::once_flag curl_ready;
  // libcurl's global setup runs once per process, on the first fetch from any thread.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::string method = request.method;
  // Compared in upper case, so "get" passes as GET.
  std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  if (method != "GET") return fail("Only GET requests are supported.");
  if (Status s = check_headers(request.headers); !s) return fail(s.error());

  std::vector<std::string> scope = url_scope_of(config::main_capability(), "plugin:http|fetch");
  if (test_scope != nullptr) scope.push_back(test_scope->pattern());
  // Clamped again because http_fetch can be called directly, without read_request.
  const int max_redirections = std::clamp(request.max_redirections, 0, kMaxRedirections);
  const auto deadline = Clock::now() + kTotalTimeout;

  std::string url = request.url;
  // redirections counts the hops already followed: with a maximum of 2, the third redirect answer
  // fails with "Too many redirections.", and with 0 the first one does.
  for (int redirections = 0;; ++redirections) {
    // Every address, the first and each redirect target, is checked before it is contacted,
    // and the transfer is made from libcurl's handle of the address that was checked.
    auto parsed = parse_url(url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || !parsed->handle ||
        !std::any_of(scope.begin(), scope.end(), [&](const std::string& p) { return url_matches_pattern(*parsed, p); })) {
      return fail(redirections == 0 ? std::string(kUrlNotAllowed) : "A redirection leads to a URL that is not allowed.");
    }
    // The fragment is removed from the handle before the transfer, so it is never sent.
    curl_url_set(parsed->handle.get(), CURLUPART_FRAGMENT, nullptr, 0);  // never sent
    auto hop = fetch_once(parsed->handle.get(), request.headers, deadline);
    if (!hop) return fail(hop.error());
    // A final response of any status ends the loop as a success.
    if (hop->redirect_url.empty()) return std::move(hop->response);
    if (redirections >= max_redirections) return fail("Too many redirections.");
    url = hop->redirect_url;
  }
}

Result<std::string> http_fetch_command(std::string_view args_json, const LoopbackTestScope* test_scope) {
  auto request = read_request(args_json);
  if (!request) return fail(request.error());
  auto response = http_fetch(*request, test_scope);
  if (!response) return fail(response.error());
  nlohmann::json headers = nlohmann::json::array();
  // Headers go out as [name, value] pairs, keeping their order and any repeats.
  for (const auto& [name, value] : response->headers) headers.push_back({name, value});
  const nlohmann::json reply = {{"status", response->status},
                                {"statusText", response->status_text},
                                {"headers", std::move(headers)},
                                {"body", response->body}};
  // A body that is not valid UTF-8 is read with replacement characters, as a text decoder does.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace dv::shell
