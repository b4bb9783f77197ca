// The HTTP plugin against a small HTTP server of the test's own on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "shell/http_plugin.hpp"
#include "test_support.hpp"

namespace dv::shell {
namespace {

// Answers one request per connection:
//   /doc             200 with a small JSON document
//   /hop/N           302 to /hop/N-1 while N > 0, then the document
//   /relative        302 with the relative location "doc"
//   /away            302 to the same server under the name "localhost" (outside the test scope)
//   /to-file         302 to a file: URL
//   /missing         404 Not Found
//   /echo-header     200 with the value of the request's X-Check header as the body
//   /big             200 with one byte more than the plugin accepts
//   /bad-utf8        200 with a body that is not UTF-8
//   /latin1          200 with a Latin-1 reason phrase and header value, and a malformed header name
class LoopbackServer {
 public:
  // Binding to port 0 lets the system pick a free loopback port, which getsockname then reads
  // back. If bind or listen fails, a test failure is recorded, port_ stays 0 and no serving thread
  // starts.
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
      ADD_FAILURE() << "the test server cannot listen";
      return;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // serve sees stop_ within one 50 ms poll timeout, so the join ends soon after. The listener is
  // closed only after the join, so that serve never polls a closed descriptor.
  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Has no trailing slash; every path that the tests append begins with '/'.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  // Each connection carries exactly one request, so the tests use this count as the number of
  // requests that reached the server.
  int connections() const { return connections_; }
  // Returns a copy taken under the lock, because the serving thread appends to paths_ at the same
  // time.
  std::vector<std::string> paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  // The 50 ms poll timeout keeps accept from blocking forever, so stop_ is checked regularly.
  // Clients are handled one at a time on this one thread.
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      answer(client);
      ::close(client);
    }
  }

  // Reads only up to the blank line that ends the headers, and ignores any request body. If the
  // peer closes first, no path is recorded and nothing is sent.
  void answer(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // The path lies between the first and the second space of the request line: "GET /hop/3
    // HTTP/1.1" gives "/hop/3".
    const auto path_start = request.find(' ') + 1;
    const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
    {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
    }
    const std::string reply = route(path, request);
    std::size_t sent = 0;
    while (sent < reply.size()) {
      // MSG_NOSIGNAL turns a write to a client that has already closed into an error return
      // instead of a SIGPIPE that would end the test process. The loop also resends after a
      // partial send.
      const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  std::string route(const std::string& path, const std::string& request) const {
    if (path == "/doc") return response("200 OK", R"({"latest":"1.2.0"})", "Content-Type: application/json\r\n");
    if (path.rfind("/hop/", 0) == 0) {
      // substr(5) skips "/hop/". For example, /hop/3 leads to /hop/2, /hop/1 and /hop/0, which
      // answers 200, so N redirections take N+1 requests.
      const int left = std::stoi(path.substr(5));
      if (left == 0) return response("200 OK", "end of the chain");
      return redirect("/hop/" + std::to_string(left - 1));
    }
    if (path == "/relative") return redirect("doc");
    if (path == "/away") return redirect("http://localhost:" + std::to_string(port_) + "/doc");
    if (path == "/to-file") return redirect("file:///etc/passwd");
    if (path == "/missing") return response("404 Not Found", "nothing here");
    if (path == "/echo-header") {
      const auto at = request.find("X-Check: ");
      // Takes the text from after "X-Check: " (9 characters) to the end of that line. The match is
      // case-sensitive, and an absent header gives an empty body.
      const std::string value =
          at == std::string::npos ? "" : request.substr(at + 9, request.find("\r\n", at) - at - 9);
      return response("200 OK", value);
    }
    // Exactly one byte over kMaxBodyBytes, the smallest body that the cap must refuse.
    if (path == "/big") return response("200 OK", std::string(kMaxBodyBytes + 1, 'x'));
    if (path == "/bad-utf8") return response("200 OK", "ok \xff\xfe end");
    if (path == "/latin1") {
      return response("200 Caf\xe9", "", "X-Place: caf\xe9\r\nBad Name: x\r\nX-Plain: plain\r\n");
    }
    // An unknown path gets an answer with a status, so a mistyped route shows up in the
    // assertions.
    return response("500 Unknown Route", "");
  }

  // Content-Length and "Connection: close" both tell the client where the body ends.
  static std::string response(const std::string& status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "Connection: close\r\n\r\n" + body;
  }
  static std::string redirect(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

class HttpPluginTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the proxy variables are cleared and server_ is
  // listening before scope_ is made from server_.base(). The scope base ends in "/".
  HttpPluginTest() : scope_(LoopbackTestScope::for_automation(server_.base() + "/")) {}

  const LoopbackTestScope* scope() const { return &*scope_; }
  // Sends a plain GET to a path on the test server, within the given redirection limit, through
  // the test scope.
  Result<HttpResponse> get(const std::string& path, int max_redirections = kMaxRedirections) {
    HttpRequest request;
    request.url = server_.base() + path;
    request.max_redirections = max_redirections;
    return http_fetch(request, scope());
  }

  // A proxy from the environment would stand between the plugin and the test server.
  test::ScopedEnv no_http_proxy_{"http_proxy", nullptr};
  test::ScopedEnv no_http_proxy_upper_{"HTTP_PROXY", nullptr};
  test::ScopedEnv no_all_proxy_{"all_proxy", nullptr};
  test::ScopedEnv no_all_proxy_upper_{"ALL_PROXY", nullptr};
  LoopbackServer server_;
  Result<LoopbackTestScope> scope_;
};

TEST_F(HttpPluginTest, FetchesADocumentInsideTheTestScope) {
  const auto response = get("/doc");
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->status_text, "OK");
  EXPECT_EQ(response->body, R"({"latest":"1.2.0"})");
  const std::pair<std::string, std::string> content_type{"Content-Type", "application/json"};
  EXPECT_NE(std::find(response->headers.begin(), response->headers.end(), content_type), response->headers.end());
}

TEST_F(HttpPluginTest, AnErrorStatusIsAResponseNotAFailure) {
  const auto response = get("/missing");
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->status_text, "Not Found");
  EXPECT_EQ(response->body, "nothing here");
}

// /hop/10 needs ten redirections and makes 11 requests. /hop/11 makes 11 more before the eleventh
// redirection is refused, so the count reaches 22. "/relative" checks that the relative location
// "doc" resolves to /doc.
TEST_F(HttpPluginTest, FollowsUpToTenRedirectionsAndNoMore) {
  const auto ten = get("/hop/10");
  ASSERT_TRUE(ten.ok()) << ten.error();
  EXPECT_EQ(ten->body, "end of the chain");
  EXPECT_EQ(server_.connections(), 11);

  const auto eleven = get("/hop/11");
  ASSERT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.error(), "Too many redirections.");
  // The eleventh redirection is not followed: 11 requests of the long chain reached the server.
  EXPECT_EQ(server_.connections(), 22);

  const auto relative = get("/relative");
  ASSERT_TRUE(relative.ok()) << relative.error();
  EXPECT_EQ(relative->status, 200);
  EXPECT_EQ(relative->body, R"({"latest":"1.2.0"})");
}

// With a limit of 2, /hop/2 needs exactly two redirections and passes, while /hop/3 needs three
// and fails. A limit of 0 refuses even a single redirection.
TEST_F(HttpPluginTest, AFewerRedirectionLimitIsHonoured) {
  EXPECT_TRUE(get("/hop/2", 2).ok());
  const auto refused = get("/hop/3", 2);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Too many redirections.");
  const auto none = get("/hop/1", 0);
  EXPECT_FALSE(none.ok());
}

// Only the first request reaches the server. The Location is checked against the scope before
// anything connects, so the paths recorded show no follow-up request.
TEST_F(HttpPluginTest, ARedirectionOutOfTheScopeIsRefusedBeforeItIsFollowed) {
  for (const char* path : {"/away", "/to-file"}) {
    const int before = server_.connections();
    const auto response = get(path);
    ASSERT_FALSE(response.ok()) << path;
    EXPECT_EQ(response.error(), "A redirection leads to a URL that is not allowed.") << path;
    // "localhost" is this very server, but under a name outside the scope: no second request.
    EXPECT_EQ(server_.connections(), before + 1) << path;
  }
  EXPECT_EQ(server_.paths(), (std::vector<std::string>{"/away", "/to-file"}));
}

// Every case must be refused before a connection is opened, so the count stays 0 across all of
// them. A null scope does not admit the loopback server.
TEST_F(HttpPluginTest, AnAddressOutOfTheScopeIsRefusedWithoutAnyConnection) {
  const std::string port = std::to_string(server_.port());
  const struct {
    const char* name;
    std::string url;
    bool with_test_scope;
  } cases[] = {
      {"loopback without the test scope", server_.base() + "/doc", false},
      {"same server under another name", "http://localhost:" + port + "/doc", true},
      {"https to the test server", "https://127.0.0.1:" + port + "/doc", true},
      {"user name", "http://user@127.0.0.1:" + port + "/doc", true},
      {"plain http to the maker's server", "http://quenwick.example:" + port + "/doc", true},
      {"file URL", "file:///etc/passwd", true},
      {"not a URL", "doc", true},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.url = c.url;
    const auto response = http_fetch(request, c.with_test_scope ? scope() : nullptr);
    ASSERT_FALSE(response.ok()) << c.name;
    EXPECT_EQ(response.error(), kUrlNotAllowed) << c.name;
  }
  EXPECT_EQ(server_.connections(), 0);
}

// The method, the header names and values, and the Host header are all checked before any traffic,
// so the count stays 0.
TEST_F(HttpPluginTest, RefusesOtherMethodsAndUnsafeHeadersBeforeAnyTraffic) {
  const struct {
    const char* name;
    std::string method;
    HeaderList headers;
    const char* error;
  } cases[] = {
      {"POST", "POST", {}, "Only GET requests are supported."},
      {"DELETE", "DELETE", {}, "Only GET requests are supported."},
      {"line break in a value", "GET", {{"X-Check", "a\r\nHost: evil.test"}}, "The request has an invalid header value."},
      {"blank in a name", "GET", {{"X Check", "a"}}, "The request has an invalid header name."},
      {"empty name", "GET", {{"", "a"}}, "The request has an invalid header name."},
      {"Host header", "GET", {{"host", "quenwick.example"}}, "The request may not set the Host header."},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.url = server_.base() + "/doc";
    request.method = c.method;
    request.headers = c.headers;
    const auto response = http_fetch(request, scope());
    ASSERT_FALSE(response.ok()) << c.name;
    EXPECT_EQ(response.error(), c.error) << c.name;
  }
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(HttpPluginTest, ABodyAboveTheCapFails) {
  const auto response = get("/big");
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error(), "The response is too large.");
}

// Binding a probe socket to port 0 and closing it gives a loopback port with nothing listening.
// The failure text must start with a fixed prefix and stay on one line.
TEST_F(HttpPluginTest, ATransferErrorIsOneLineOfText) {
  // Nothing listens on the port of a closed socket.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const int closed_port = ntohs(address.sin_port);
  ::close(probe);

  const auto closed_scope = LoopbackTestScope::for_automation("http://127.0.0.1:" + std::to_string(closed_port));
  ASSERT_TRUE(closed_scope.ok());
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(closed_port) + "/doc";
  const auto response = http_fetch(request, &*closed_scope);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().rfind("The request failed: ", 0), 0u) << response.error();
  EXPECT_EQ(response.error().find('\n'), std::string::npos);
}

// Headers go in as [name, value] pairs. The reply is JSON with status, statusText, body and
// headers, and each header comes back as a two-element array.
TEST_F(HttpPluginTest, TheFetchCommandSpeaksJson) {
  const nlohmann::json args = {{"url", server_.base() + "/echo-header"},
                               {"method", "GET"},
                               {"headers", nlohmann::json::array({nlohmann::json::array({"X-Check", "rota"})})},
                               {"maxRedirections", 10}};
  const auto reply = http_fetch_command(args.dump(), scope());
  ASSERT_TRUE(reply.ok()) << reply.error();
  const auto value = nlohmann::json::parse(*reply);
  EXPECT_EQ(value["status"], 200);
  EXPECT_EQ(value["statusText"], "OK");
  EXPECT_EQ(value["body"], "rota");
  ASSERT_TRUE(value["headers"].is_array());
  ASSERT_FALSE(value["headers"].empty());
  EXPECT_TRUE(value["headers"][0].is_array());
  EXPECT_EQ(value["headers"][0].size(), 2u);

  // Headers given as an object, and no method: a GET.
  const nlohmann::json object_headers = {{"url", server_.base() + "/echo-header"},
                                         {"headers", nlohmann::json::object({{"X-Check", "as object"}})}};
  const auto second = http_fetch_command(object_headers.dump(), scope());
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(nlohmann::json::parse(*second)["body"], "as object");
}

TEST_F(HttpPluginTest, TheFetchCommandReadsABodyThatIsNotUtf8AsText) {
  const auto reply = http_fetch_command(nlohmann::json{{"url", server_.base() + "/bad-utf8"}}.dump(), scope());
  ASSERT_TRUE(reply.ok()) << reply.error();
  // Each of the two bytes that are not UTF-8 becomes one replacement character, and the text
  // around them is kept.
  EXPECT_EQ(nlohmann::json::parse(*reply)["body"], "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
}

// The 0xE9 byte in the reason phrase and in a header value comes out as U+00E9. The header whose
// name contains a blank is dropped, while the valid headers after it remain.
TEST_F(HttpPluginTest, HeaderBytesReachThePageAsLatin1AndMalformedHeadersAreLeftOut) {
  const auto reply = http_fetch_command(nlohmann::json{{"url", server_.base() + "/latin1"}}.dump(), scope());
  ASSERT_TRUE(reply.ok()) << reply.error();
  const auto value = nlohmann::json::parse(*reply);
  EXPECT_EQ(value["statusText"], "Caf\u00e9");
  const auto& headers = value["headers"];
  const auto has = [&](const std::string& name, const std::string& text) {
    return std::find(headers.begin(), headers.end(), nlohmann::json::array({name, text})) != headers.end();
  };
  EXPECT_TRUE(has("X-Place", "caf\u00e9")) << headers;
  EXPECT_TRUE(has("X-Plain", "plain")) << headers;
  for (const auto& header : headers) EXPECT_NE(header[0], "Bad Name");
}

// Malformed argument objects are refused with their own texts before any request. The last two
// cases show that an explicit limit of 2 is honoured and that a limit of 50 still allows no more
// than ten redirections.
TEST_F(HttpPluginTest, TheFetchCommandRejectsMalformedArguments) {
  const std::string url = server_.base() + "/hop/3";
  const struct {
    std::string args;
    const char* error;
  } cases[] = {
      {"not json", "The fetch arguments must be an object."},
      {"[]", "The fetch arguments must be an object."},
      {"{}", "The fetch needs a url text."},
      {R"({"url": 5})", "The fetch needs a url text."},
      {nlohmann::json{{"url", url}, {"method", 1}}.dump(), "The method must be a text."},
      {nlohmann::json{{"url", url}, {"headers", "X-Check: a"}}.dump(), "The headers must be a list of [name, value] pairs."},
      {nlohmann::json{{"url", url}, {"headers", nlohmann::json::array({nlohmann::json::array({"X-Check"})})}}.dump(), "The headers must be a list of [name, value] pairs."},
      {nlohmann::json{{"url", url}, {"headers", nlohmann::json::object({{"X-Check", 1}})}}.dump(), "Header values must be texts."},
      {nlohmann::json{{"url", url}, {"maxRedirections", -1}}.dump(), "maxRedirections must be a whole number of 0 or more."},
      {nlohmann::json{{"url", url}, {"maxRedirections", 1.5}}.dump(), "maxRedirections must be a whole number of 0 or more."},
      {nlohmann::json{{"url", url}, {"maxRedirections", 2}}.dump(), "Too many redirections."},
      // A limit above ten is held at ten.
      {nlohmann::json{{"url", server_.base() + "/hop/11"}, {"maxRedirections", 50}}.dump(), "Too many redirections."},
  };
  for (const auto& c : cases) {
    const auto reply = http_fetch_command(c.args, scope());
    ASSERT_FALSE(reply.ok()) << c.args;
    EXPECT_EQ(reply.error(), c.error) << c.args;
  }
}

}  // namespace
}  // namespace dv::shell
