// The question asked when a close from the window cannot save the newest data: a modal message
// box over the window, answered from the keyboard; keeping the window open is the default.
#include <functional>

#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

constexpr gint kCloseResponse = 1;
constexpr gint kKeepResponse = 2;

struct QuestionWait {
  std::function<void(bool)> answer;
};

void free_wait(gpointer data, GClosure*) { delete static_cast<QuestionWait*>(data); }

// Every way out but the close button keeps the window: Escape, the box's own close, Keep.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
  std::function<void(bool)> answer = std::move(static_cast<QuestionWait*>(data)->answer);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  try {
    if (answer) answer(response == kCloseResponse);
  } catch (...) {
    // Nothing may escape into GTK; the window stays as it is.
  }
}

}  // namespace

GtkWidget* ask_close_without_saving(GtkWindow* parent, const SettleOutcome& outcome, std::function<void(bool)> answer) {
  const UnsavedCloseQuestion question = unsaved_close_question(outcome);
  GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", question.text.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", question.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(box), question.title.c_str());
  GtkDialog* dialog = GTK_DIALOG(box);
  gtk_dialog_add_button(dialog, question.close.c_str(), kCloseResponse);
  GtkWidget* keep = gtk_dialog_add_button(dialog, question.keep_open.c_str(), kKeepResponse);
  gtk_dialog_set_default_response(dialog, kKeepResponse);
  g_signal_connect_data(box, "response", G_CALLBACK(on_response), new QuestionWait{std::move(answer)}, &free_wait,
                        GConnectFlags(0));
  gtk_widget_show(box);
  // Return and Space answer with the default, as the focus starts on it.
  gtk_widget_grab_focus(keep);
  gtk_window_present(GTK_WINDOW(box));
  return box;
}

}  // namespace dv::shell
