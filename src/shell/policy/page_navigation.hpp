// Which navigations of the window's own page leave its document. Free of GTK so that it can be
// tested on its own.
#pragma once

#include <string_view>

namespace dv::shell {

// Whether a navigation from `from` to `to` stays in the same document (only the part after "#"
// changes), so that the page and its queued saves live on. A reload never does.
bool stays_in_document(std::string_view from, std::string_view to, bool reload);

}  // namespace dv::shell
