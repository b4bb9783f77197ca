// Scripts the shell runs in the page, written as JavaScript files in src/shell/scripts and packed
// into the program at build time. The user scripts run at document start, before the page's own
// scripts; they are not subject to the page's content security policy, so they need no digests.
#pragma once

#include <string_view>

namespace dv::shell {

// Name of the script message handler that carries the page's calls.
inline constexpr std::string_view kBridgeHandlerName = "dovanta_ipc";

// The script world of the bridge's own script, apart from the page's: the message handler exists
// in this world alone, and only the shell's script in our page's top frame runs in it. No
// script of a frame inside the page (whatever its origin) can reach the handler.
inline constexpr std::string_view kBridgeWorldName = "dovanta-bridge";

// In the page's world: defines window.__DOVANTA_IPC__ = {invoke(command, args) -> Promise}, which
// hands each call to the bridge world as a document event and settles on its reply event.
std::string_view bridge_script();

// In the bridge world: posts each call event of the top document to the message handler and
// answers with a reply event.
std::string_view bridge_world_script();

// The dialog plugin's script: alert() shows a message box without waiting; confirm() asks
// OK/Cancel and resolves to true exactly when the answer is "Ok".
std::string_view dialog_page_script();

// The opener plugin's script: a click on a link that would open a new window (target _blank,
// or Ctrl/Shift held) with an http, https, mailto or tel address goes to the opener instead.
std::string_view opener_page_script();

// Evaluated before the page's own Print: the paper ("letter", "legal", ...) of the page's last
// @page rule that gives a size, or "" when there is none.
std::string_view page_paper_script();

}  // namespace dv::shell
