// The compiled-in application context that the program entry builds once, on a thread of its
// own, and hands to the shell: identity, the window, the page's policy, the capability and the
// embedded page.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "config/app_config.hpp"
#include "config/assets.hpp"

namespace dv::config {

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  WindowConfig window;
  std::string start_url;
  std::string content_security_policy;
  const Capability* capability = nullptr;
  std::span<const EmbeddedAsset> assets;
};

// Only fills fixed values; header-only so that the configuration library keeps its file list.
inline AppContext build_app_context() {
  AppContext context;
  context.product_name = kProductName;
  context.version = kVersion;
  context.identifier = kIdentifier;
  context.window = kMainWindow;
  context.start_url = start_url();
  context.content_security_policy = content_security_policy();
  context.capability = &main_capability();
  context.assets = embedded_assets();
  return context;
}

}  // namespace dv::config
