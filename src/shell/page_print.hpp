// The page's own print request (window.print()): the print dialog opens with the same page
// setup the PDF command uses, on the paper the page's @page rule names.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace dv::shell {

// Handles the "print" signal of `view` from now on.
void handle_page_print(WebKitWebView* view);

}  // namespace dv::shell
