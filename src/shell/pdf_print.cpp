#include "shell/pdf_print.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/main_thread.hpp"
#include "shell/main_window.hpp"
#include "shell/print_setup.hpp"

namespace dv::shell {

namespace {

// Lives as long as the print operation's signal handlers; dropping it drops its sender, so a
// print that is torn down without finishing closes the channel. It keeps the output file open
// until then: the print writes through a path that leads to that descriptor.
struct PrintCompletion {
  PdfSender sender;
  std::shared_ptr<const FileDescriptor> output;
};

std::string diagnostic(const GError* error) {
  if (error == nullptr) return "no error reported";
  return std::string(g_quark_to_string(error->domain)) + " " + std::to_string(error->code) + ": " + error->message;
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  static_cast<PrintCompletion*>(data)->sender.send(fail("Could not write the PDF (" + diagnostic(error) + ")."));
}

// "finished" also follows "failed"; the channel keeps the first result.
void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
  static_cast<PrintCompletion*>(data)->sender.send(Status::success());
  g_signal_handlers_disconnect_by_data(operation, data);
  g_object_unref(operation);
}

void free_completion(gpointer data, GClosure*) { delete static_cast<PrintCompletion*>(data); }

}  // namespace

void print_page_to_pdf(PdfPrintRequest request, WebKitWebView* view) {
  if (view == nullptr || !WEBKIT_IS_WEB_VIEW(view)) {
    request.sender.send(fail("Could not reach the page: the window has no web view"));
    return;
  }
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  if (operation == nullptr) {
    request.sender.send(fail("This Windows WebView cannot print to PDF: no print operation for this web view"));
    return;
  }
  // The path leads to the command's own new file by its descriptor, so the print opens no name
  // that anything else could stand at.
  GFile* file = g_file_new_for_path(request.path.c_str());
  char* uri = g_file_get_uri(file);
  g_object_unref(file);
  GtkPrintSettings* settings = apply_sheet_page_setup(operation, view, request.paper);
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);

  // One completion owns the handlers' sender; it is freed with the "failed" handler's closure.
  auto* completion = new PrintCompletion{request.sender, request.output};
  g_signal_connect_data(operation, "failed", G_CALLBACK(on_print_failed), completion, &free_completion,
                        GConnectFlags(0));
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), completion);
  webkit_print_operation_print(operation);
  // `operation` is released by on_print_finished; the request's own sender goes now.
}

Status queue_pdf_print(const MainWindow& window, PdfPrintRequest request) {
  // std::function needs a copyable callable; the request stays one object shared by the copies.
  auto shared = std::make_shared<PdfPrintRequest>(std::move(request));
  return run_with_web_view(window, [shared](WebKitWebView* view) { print_page_to_pdf(std::move(*shared), view); });
}

}  // namespace dv::shell
