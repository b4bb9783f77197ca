// Printing the window's page to a PDF file with the web view's own print operation. The only
// GTK/WebKit part of the PDF command; the command itself lives in src/pdf.
#pragma once

#include "base/pdf_print_request.hpp"
#include "base/result.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace dv::shell {

class MainWindow;

// Main thread: starts printing what `view` shows into `request.path` (its file kept open through
// `request.output` until the print has ended) with page settings that match the print sheet
// (8.5 x 11 in, or 8.5 x 14 in for "legal"; portrait; 0.2 in margins; backgrounds printed;
// scale 1). The outcome reaches `request.sender` once, when the print ends.
void print_page_to_pdf(PdfPrintRequest request, WebKitWebView* view);

// Any thread: queues print_page_to_pdf on the main thread with `window`'s web view and
// returns at once; fails when there is no window. This is the `print_on_main` of the PdfHost
// the program entry installs.
Status queue_pdf_print(const MainWindow& window, PdfPrintRequest request);

}  // namespace dv::shell
