// What passes between the application and the shell that hosts it: one reply to a page call,
// the responder that delivers it, and the window's run events. Nothing here touches GTK.
#pragma once

#include <functional>
#include <string>

namespace dv {

// One reply to the page. ok: `text` is the JSON text of the value ("null" for none).
// Not ok: `text` is the plain rejection text (the page receives it as a string).
struct Reply {
  bool ok;
  std::string text;
};

// Delivers a reply. May be called from any thread, exactly once per call; the shell settles
// the page's promise on the main thread.
using Responder = std::function<void(Reply)>;

enum class RunEvent { Ready, Exit };

}  // namespace dv
