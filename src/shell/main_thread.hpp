// Handing work to the main thread, where GTK and the web view live. Callable from any thread.
#pragma once

#include <functional>

#include "base/result.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace dv::shell {

class MainWindow;

// Runs `task` on the main thread: at once when called there, else queued on its event loop.
// A task that throws is ended quietly.
void run_on_main(std::function<void()> task);

// Queues `task` to run on the main thread with `window`'s web view and returns at once.
// Fails when there is no window to run it with. A task still queued when the window goes away
// is dropped unrun.
Status run_with_web_view(const MainWindow& window, std::function<void(WebKitWebView*)> task);

}  // namespace dv::shell
