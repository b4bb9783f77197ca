// WebDriver support for the desktop tests: with --automation, WebKitWebDriver may start an
// automation session, and the session drives our own window's web view.
#include <string>

#include "shell/main_window.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<const MainWindow*>(data)->web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  const std::string name(shell.context.product_name);
  webkit_application_info_set_name(info, name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(std::string(shell.context.version).c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &shell.main_window);
}

}  // namespace

void enable_automation(Shell::Impl& shell) {
  webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
  g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace dv::shell
