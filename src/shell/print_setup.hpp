// The page setup every print of the page uses, for the PDF command and for the page's own
// print request alike: the sheet's paper, portrait, 0.2 in margins, backgrounds printed.
#pragma once

#include <string_view>

typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkPrintSettings GtkPrintSettings;

namespace dv::shell {

// Gives `operation` a page setup and print settings for `paper` ("legal" is 8.5 x 14 in, any
// other text 8.5 x 11 in): portrait, 0.2 in margins on every side, scale 100 %, and turns on
// printing backgrounds for `view`. Returns the print settings (owned by the operation) so a
// caller may add its own (printer, output file).
GtkPrintSettings* apply_sheet_page_setup(WebKitPrintOperation* operation, WebKitWebView* view, std::string_view paper);

// Adds a print-only user style sheet to our own pages that undoes the web view's print shrink:
// WebKit lays a printed page out 1.25 CSS pixels to the point, so without it one CSS pixel prints
// as 0.8 pt instead of 0.75 pt and the sheet's 12 pt lines come out at 12.8 pt.
void install_print_scale_style(WebKitUserContentManager* manager, const char* const* allow_list);

}  // namespace dv::shell
