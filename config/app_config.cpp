/*
 * Builds the page's origin, start URL, content security policy and plugin capability from the
 * compiled-in constants. The capability and the opener scope are each built once, on their first
 * call, and then handed out by reference.
 */
#include "config/app_config.hpp"

namespace dv::config {

std::string page_origin() { return std::string(kAssetScheme) + "://" + std::string(kAssetHost); }

std::string start_url() { return page_origin() + "/" + std::string(kMainWindow.page); }

std::string content_security_policy() {
  const std::string server(kMakerServer);
  // Both the bare maker server and its www host may be fetched; any other network address is
  // refused.
  return "default-src 'self'; connect-src 'self' ipc: https://www." + server + " https://" +
         server + "; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'";
}

const Capability& main_capability() {
  // A function-local static is initialised once, on its first call, even when callers race.
  static const Capability capability = [] {
    const std::string server(kMakerServer);
    const std::vector<std::string> http_scope = {"https://www." + server + "/*", "https://" + server + "/*"};
    Capability c{"main", {}};
    for (const char* command : {"message", "open", "save"}) {
      c.grants.push_back({std::string("plugin:dialog|") + command, {}});
    }
    for (const char* command : {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}) {
      // Only the http commands carry a URL scope; dialog and opener grants get an empty one.
      c.grants.push_back({std::string("plugin:http|") + command, http_scope});
    }
    for (const char* command : {"open_url", "open_path", "reveal_item_in_dir"}) {
      c.grants.push_back({std::string("plugin:opener|") + command, {}});
    }
    return c;
  }();
  return capability;
}

const std::vector<std::string>& opener_url_scope() {
  // http and https addresses need a host; the other schemes carry none.
  static const std::vector<std::string> scope = [] {
    std::vector<std::string> patterns;
    for (std::string_view scheme : kOpenableSchemes) {
      const bool web = scheme == "http" || scheme == "https";
      patterns.push_back(std::string(scheme) + (web ? "://*" : ":*"));
    }
    return patterns;
  }();
  return scope;
}

}  // namespace dv::config
