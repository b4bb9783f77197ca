// Baseline of the PDF benchmark: a bare WebKitGTK view that shows one static HTML file and prints
// it to PDF the way the program's PDF command does (custom paper 8.5 in wide, portrait, 0.2 in
// margins, backgrounds printed, "Print to File"), with no application around it.
//
// Usage: bare_pdf_print <html file> <output folder> <letter|legal>
// Once the page has loaded it prints "ready"; then each line read from standard input starts one
// print, answered with a line holding the milliseconds from the start of the print to its end.
// The end of standard input ends the program.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Run {
  WebKitWebView* view = nullptr;
  std::string folder;
  double height = 11.0;
  int done = 0;
  std::chrono::steady_clock::time_point start;
};

void print_next(Run& run);

void on_failed(WebKitPrintOperation*, GError* error, gpointer) {
  std::fprintf(stderr, "print failed: %s\n", error != nullptr ? error->message : "?");
  std::exit(1);
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - run.start;
  std::printf("%.1f\n", ms.count());
  std::fflush(stdout);
  g_object_unref(operation);
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  char* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return FALSE;
  }
  g_free(line);
  print_next(*static_cast<Run*>(data));
  return TRUE;
}

void print_next(Run& run) {
  run.start = std::chrono::steady_clock::now();
  WebKitPrintOperation* operation = webkit_print_operation_new(run.view);
  GtkPaperSize* size = gtk_paper_size_new_custom("bare", "Bare", 8.5, run.height, GTK_UNIT_INCH);
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(page, size);
  gtk_page_setup_set_orientation(page, GTK_PAGE_ORIENTATION_PORTRAIT);
  for (auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin, gtk_page_setup_set_left_margin,
                   gtk_page_setup_set_right_margin}) {
    set(page, 0.2, GTK_UNIT_INCH);
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_paper_size(settings, size);
  gtk_print_settings_set_scale(settings, 100.0);
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  const std::string path = run.folder + "/bare-" + std::to_string(run.done++) + ".pdf";
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_page_setup(operation, page);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(page);
  g_object_unref(settings);
  gtk_paper_size_free(size);
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), &run);
  webkit_print_operation_print(operation);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), &on_input, data);
  g_io_channel_unref(input);
  std::puts("ready");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || !gtk_init_check(&argc, &argv)) {
    std::fputs("usage: bare_pdf_print <html file> <output folder> <letter|legal> (needs a display)\n", stderr);
    return 2;
  }
  Run run;
  run.folder = argv[2];
  run.height = std::string(argv[3]) == "legal" ? 14.0 : 11.0;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  run.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(run.view), TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(run.view));
  g_signal_connect(run.view, "load-changed", G_CALLBACK(on_load_changed), &run);
  char* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  webkit_web_view_load_uri(run.view, uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
