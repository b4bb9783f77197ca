/*
 * Checks a plugin call against one capability and reads a grant's URL scope, both through
 * find_grant's linear search by key. check_plugin_call tests grant, window, origin, then URL, in
 * that order, so the first failing test picks the refusal text. LoopbackTestScope adds its pattern
 * only to a scoped command's patterns.
 */
#include "shell/policy/permissions.hpp"

#include <algorithm>

#include "shell/policy/url_scope.hpp"

namespace dv::shell {
namespace {

const config::Grant* find_grant(const config::Capability& capability, std::string_view key) {
  const auto it = std::find_if(capability.grants.begin(), capability.grants.end(),
                               [&](const config::Grant& grant) { return grant.key == key; });
  return it == capability.grants.end() ? nullptr : &*it;
}

bool is_loopback_host(std::string_view host) { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

}  // namespace

Result<LoopbackTestScope> LoopbackTestScope::for_automation(std::string_view base_url) {
  auto url = parse_url(base_url);
  if (!url || url->scheme != "http" || !is_loopback_host(url->host) || url->port < 0) {
    return fail("The test scope must be a plain-HTTP loopback address with a port.");
  }
  return LoopbackTestScope(url->origin() + "/*");
}

Status check_plugin_call(const config::Capability& capability, std::string_view window_label,
                         std::string_view origin, std::string_view key, const std::optional<std::string>& url,
                         const LoopbackTestScope* test_scope) {
  const config::Grant* grant = find_grant(capability, key);
  if (grant == nullptr) return fail(std::string(kNotGranted));
  if (window_label != capability.window) return fail(std::string(kWrongWindow));
  if (origin != config::page_origin()) return fail(std::string(kWrongOrigin));
  // A grant with no URL scope passes without looking at `url` at all.
  if (grant->url_scope.empty()) return {};

  if (!url) return fail(std::string(kUrlNotAllowed));
  // Copied so that the test pattern joins this call's list and never the capability's grant.
  std::vector<std::string> scope = grant->url_scope;
  if (test_scope != nullptr) scope.push_back(test_scope->pattern());
  if (!url_in_scope(*url, scope)) return fail(std::string(kUrlNotAllowed));
  return {};
}

std::string origin_of(std::string_view page_uri) {
  auto url = parse_url(page_uri);
  return url ? url->origin() : std::string();
}

std::vector<std::string> url_scope_of(const config::Capability& capability, std::string_view key) {
  const config::Grant* grant = find_grant(capability, key);
  return grant == nullptr ? std::vector<std::string>{} : grant->url_scope;
}

}  // namespace dv::shell
