// The compiled-in application configuration: identity, the one window, the content
// security policy and the capability that the page has on the plugins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/product.hpp"  // kVersion, kMakerServer

namespace dv::config {

inline constexpr std::string_view kProductName = "Dovanta";
inline constexpr std::string_view kIdentifier = "com.quenwick.rostavo";
inline constexpr std::string_view kPackageName = "rostavo";
inline constexpr std::string_view kDescription = "Dovanta, an offline monthly shift planner";

// The custom URI scheme that serves the embedded page, and the host part of its URLs.
inline constexpr std::string_view kAssetScheme = "dovanta";
inline constexpr std::string_view kAssetHost = "localhost";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view page = "index.html";
  std::string_view title = "Dovanta";
  int width = 1280;
  int height = 860;
  int min_width = 900;
  int min_height = 640;
  bool resizable = true;
  bool decorated = true;
  bool centred = false;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool zoom_hotkeys = false;
  bool javascript = true;
  // Whether WebKit paints the page's tiles through OpenGL. Off: Skia paints them with the CPU. A page
  // of forms and tables repaints small regions, which the CPU does at once, while the GL path without
  // a real GPU (a software rasteriser, as in virtual machines and remote desktops) spends tens of
  // milliseconds of every keystroke redrawing tiles, and more memory.
  bool gpu_painting = false;
};

inline constexpr WindowConfig kMainWindow{};

// The variable that has WebKit's web processes paint with the CPU (`gpu_painting` off); they read it
// when they start, so it is set before the first one does.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// The origin of the embedded page, "dovanta://localhost".
std::string page_origin();
// The URL the window loads, "dovanta://localhost/index.html".
std::string start_url();

// The policy text sent with the HTML document.
std::string content_security_policy();

// One granted plugin command and the URL scope it carries (empty: no URL scope).
struct Grant {
  std::string key;  // "plugin:" + plugin + "|" + command
  std::vector<std::string> url_scope;
};

struct Capability {
  std::string window;      // the window label the capability is bound to
  std::vector<Grant> grants;
};

// The one capability, bound to window "main" and the local page.
const Capability& main_capability();

// The opener's plugin-wide URL scope.
const std::vector<std::string>& opener_url_scope();

}  // namespace dv::config
