/*
 * Builds the page setup that every print of the page uses, and a print-only zoom style.
 * apply_sheet_page_setup makes a custom paper size 8.5 in wide with the sheet's height, sets
 * portrait and 0.2 in margins, hands a page setup and print settings to the operation and turns on
 * background printing for the view. install_print_scale_style adds a user style sheet to the top
 * frame of the allowed pages.
 */
#include "shell/print_setup.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/pdf_print_request.hpp"

namespace dv::shell {

namespace {

constexpr double kPageWidthInches = 8.5;
constexpr double kMarginInches = 0.2;

// 0.75 pt wanted per CSS pixel over the 0.8 pt that WebKit's minimum print shrink (1.25) gives.
constexpr const char* kPrintScaleStyle = "@media print { html { zoom: 0.9375; } }";

}  // namespace

GtkPrintSettings* apply_sheet_page_setup(WebKitPrintOperation* operation, WebKitWebView* view, std::string_view paper) {
  const double height = pdf_page_height_inches(paper);
  // Only a height above 11 in counts as Legal; for example 14 gives Legal, while 11 gives Letter.
  const bool legal = height > 11.0;
  GtkPaperSize* size = gtk_paper_size_new_custom(legal ? "dovanta-legal" : "dovanta-letter", legal ? "Legal" : "Letter",
                                                 kPageWidthInches, height, GTK_UNIT_INCH);
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(page, size);
  gtk_page_setup_set_orientation(page, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(page, kMarginInches, GTK_UNIT_INCH);
  gtk_page_setup_set_bottom_margin(page, kMarginInches, GTK_UNIT_INCH);
  gtk_page_setup_set_left_margin(page, kMarginInches, GTK_UNIT_INCH);
  gtk_page_setup_set_right_margin(page, kMarginInches, GTK_UNIT_INCH);

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_paper_size(settings, size);
  gtk_print_settings_set_scale(settings, 100.0);

  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view), TRUE);
  webkit_print_operation_set_page_setup(operation, page);
  webkit_print_operation_set_print_settings(operation, settings);
  // The operation has been given both objects by now, so this function's own references can be
  // dropped.
  g_object_unref(page);
  g_object_unref(settings);
  gtk_paper_size_free(size);
  // The settings are read back from the operation, because the local pointer's reference was
  // released above.
  return webkit_print_operation_get_print_settings(operation);
}

void install_print_scale_style(WebKitUserContentManager* manager, const char* const* allow_list) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(kPrintScaleStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, allow_list, nullptr);
  webkit_user_content_manager_add_style_sheet(manager, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace dv::shell
