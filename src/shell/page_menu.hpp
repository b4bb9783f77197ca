// The web view's own context menu on the page.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace dv::shell {

// From now on the view's context menu keeps only its editing items (a text box's cut, copy, paste,
// select all, input methods, spelling); navigation (Back, Forward, Stop, Reload) and the rest go,
// and where nothing is left no menu shows.
void keep_editing_menu_only(WebKitWebView* view);

}  // namespace dv::shell
