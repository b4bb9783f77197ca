// The window of a start that waits for the running program to end: it says why nothing else
// appears yet, and closing it (or its Cancel button, or Escape) stops the wait.
#include <gtk/gtk.h>

#include <memory>
#include <thread>

#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

namespace dv::shell {

namespace {

// Shared by the main thread and the wait's thread; every GTK step runs on the main thread.
struct NoticeWait {
  std::string notice;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> ended{false};
  GtkWidget* box = nullptr;  // main thread only
  bool shown = false;        // main thread only
};

void on_response(GtkDialog* box, gint, gpointer data) {
  auto* wait = static_cast<NoticeWait*>(data);
  wait->cancelled = true;
  wait->box = nullptr;
  gtk_widget_destroy(GTK_WIDGET(box));
}

void show_box(NoticeWait& wait) {
  if (wait.shown || wait.ended) return;
  wait.shown = true;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_CANCEL, "%s",
                                          wait.notice.c_str());
  gtk_window_set_title(GTK_WINDOW(box), "Dovanta");
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  g_signal_connect(box, "response", G_CALLBACK(on_response), &wait);
  wait.box = box;
  gtk_window_present(GTK_WINDOW(box));
}

}  // namespace

void wait_with_notice(
    const std::string& notice,
    const std::function<void(const std::function<void()>& show_notice, const std::atomic<bool>& cancelled)>& wait) {
  auto state = std::make_shared<NoticeWait>();
  state->notice = notice;
  const std::function<void()> show_notice = [state] { run_on_main([state] { show_box(*state); }); };
  std::thread waiting([&wait, &show_notice, state] {
    try {
      wait(show_notice, state->cancelled);
    } catch (...) {
      // The caller sees what the wait left behind; nothing may end the process from here.
    }
    state->ended = true;
    g_main_context_wakeup(nullptr);
  });
  while (!state->ended) g_main_context_iteration(nullptr, TRUE);
  waiting.join();
  if (state->box != nullptr) {
    g_signal_handlers_disconnect_by_data(state->box, state.get());
    gtk_widget_destroy(state->box);
    state->box = nullptr;
  }
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace dv::shell
