// The three plugins the program registers, in this order: dialog, HTTP, opener.
#pragma once

#include "shell/opener_plugin.hpp"
#include "shell/policy/permissions.hpp"
#include "shell/policy/plugin_router.hpp"

namespace dv::shell {

class MainWindow;

// Message boxes and file choosers (GTK), modal over `window`; replies when the user answers.
// `window` must outlive the plugin.
Plugin dialog_plugin(const MainWindow& window);

// "fetch" on the worker pool; `test_scope` widens the scope by one loopback server (tests only,
// null otherwise) and must outlive the plugin.
Plugin http_plugin(const LoopbackTestScope* test_scope);

// open_url, open_path and reveal_item_in_dir, on the worker pool, within `scope`; `scope` must
// outlive the plugin.
Plugin opener_plugin(const PathScope& scope);

}  // namespace dv::shell
