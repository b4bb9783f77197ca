// Closing the window: the page first settles every queued save and tries its newest data once
// more (however long a slow disk takes; only a page that has stopped answering cuts the wait
// short), then a Save as PDF that the planner asked for ends (bounded), then the window goes and
// the event loop ends. When a close from the window cannot save the newest data, the planner is
// asked whether to close without it; a termination signal has no one to ask, so the page tries for
// a while and the program ends, logging what was not saved.
#include <utility>

#include "base/show_requests.hpp"
#include "shell/main_thread.hpp"
#include "shell/main_window.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

constexpr char kResume[] = "if (typeof window.__dovantaResume === 'function') window.__dovantaResume();";

void drop_question(Shell::Impl& shell) {
  if (GtkWidget* question = std::exchange(shell.close_question, nullptr)) gtk_widget_destroy(question);
}

// The window goes; the loop ends and the exit path writes the close backup.
void end_close(Shell::Impl& shell) {
  shell.close_step = CloseStep::Ending;
  if (shell.print_wait != 0) g_source_remove(std::exchange(shell.print_wait, 0));
  drop_question(shell);
  if (GtkWindow* window = shell.main_window.window()) gtk_widget_destroy(GTK_WIDGET(window));
}

gboolean on_print_wait_over(gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  shell.print_wait = 0;
  if (shell.close_step == CloseStep::Printing) end_close(shell);
  return G_SOURCE_REMOVE;
}

// The page has settled, or the planner let the changes go: a PDF being saved is put in place
// first, since its print needs the window, for as long as a print may take; then the window goes.
void finish_close(Shell::Impl& shell) {
  PdfJobs* jobs = shell.options.pdf_jobs;
  if (jobs == nullptr || jobs->idle()) {
    end_close(shell);
    return;
  }
  shell.close_step = CloseStep::Printing;
  shell.print_wait = g_timeout_add_seconds(static_cast<guint>(kPdfJobsCloseWait.count()), &on_print_wait_over, &shell);
  Shell::Impl* target = &shell;
  jobs->when_idle([target] {
    run_on_main([target] {
      if (target->close_step == CloseStep::Printing) end_close(*target);
    });
  });
}

// The planner kept the window: it takes edits again, and later starts are shown it again.
void call_off(Shell::Impl& shell) {
  shell.close_step = CloseStep::Open;
  if (shell.options.show_requests != nullptr) shell.options.show_requests->end_close();
  if (WebKitWebView* view = shell.main_window.web_view()) {
    webkit_web_view_evaluate_javascript(view, kResume, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void begin_settle(Shell::Impl& shell);

void ask(Shell::Impl& shell, const SettleOutcome& outcome) {
  shell.close_step = CloseStep::Asking;
  const unsigned round = shell.settle_round;
  shell.close_question = ask_close_without_saving(shell.main_window.window(), outcome, [&shell, round, outcome](bool close) {
    shell.close_question = nullptr;  // the question has gone by itself
    if (round != shell.settle_round || shell.close_step != CloseStep::Asking) return;
    if (close) {
      shell.app->log(closed_without_saving_line(outcome));
      finish_close(shell);
    } else {
      call_off(shell);
    }
  });
}

void on_settled(Shell::Impl& shell, const SettleOutcome& outcome, bool for_signal) {
  if (!outcome.answered || outcome.saved) {
    finish_close(shell);
  } else if (!shell.signalled) {
    ask(shell, outcome);
  } else if (!for_signal) {
    begin_settle(shell);  // a signal came during a close from the window: the page tries for a while
  } else {
    shell.app->log(signal_without_saving_line(outcome));
    finish_close(shell);
  }
}

void begin_settle(Shell::Impl& shell) {
  shell.close_step = CloseStep::Settling;
  stop_show_answers(shell);
  WebKitWebView* view = shell.main_window.web_view();
  if (view == nullptr) {
    end_close(shell);
    return;
  }
  const unsigned round = ++shell.settle_round;
  const bool for_signal = shell.signalled;
  settle_page(view, for_signal ? LeaveReason::Signal : LeaveReason::Close,
              [&shell, round, for_signal](const SettleOutcome& outcome) {
                if (round != shell.settle_round || shell.close_step != CloseStep::Settling) return;
                on_settled(shell, outcome, for_signal);
              });
}

gboolean begin_remembered_close(gpointer data) {
  request_close(*static_cast<Shell::Impl*>(data), CloseCause::Window);
  return G_SOURCE_REMOVE;
}

}  // namespace

void request_close(Shell::Impl& shell, CloseCause cause) {
  if (shell.closed) return;
  if (cause == CloseCause::Signal) shell.signalled = true;
  switch (shell.close_step) {
    case CloseStep::Open:
      begin_settle(shell);
      return;
    case CloseStep::Settling:
      return;  // the close under way goes on; with a signal it ends without asking (on_settled)
    case CloseStep::Asking:
      if (cause == CloseCause::Window) {
        if (shell.close_question != nullptr) gtk_window_present(GTK_WINDOW(shell.close_question));
      } else {
        drop_question(shell);
        begin_settle(shell);
      }
      return;
    case CloseStep::Printing:
    case CloseStep::Ending:
      return;  // the window goes once the print has ended, or now
  }
}

void end_close_now(Shell::Impl& shell) {
  if (shell.closed || shell.close_step == CloseStep::Ending) return;
  stop_show_answers(shell);
  end_close(shell);
}

GtkWidget* blocking_dialog(const Shell::Impl& shell) {
  GtkWindow* window = shell.main_window.window();
  if (window == nullptr) return nullptr;
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(window));
  GtkWidget* dialog = grab != nullptr ? gtk_widget_get_toplevel(grab) : nullptr;
  return dialog != GTK_WIDGET(window) ? dialog : nullptr;
}

void request_close_over_dialog(Shell::Impl& shell) {
  if (shell.closed) return;
  if (shell.close_step != CloseStep::Open) {
    request_close(shell, CloseCause::Window);
    return;
  }
  shell.close_after_dialog = true;
  if (GtkWidget* dialog = blocking_dialog(shell); dialog != nullptr && GTK_IS_WINDOW(dialog)) gtk_window_present(GTK_WINDOW(dialog));
}

void resume_close_after_dialog(Shell::Impl& shell) {
  if (!shell.close_after_dialog || shell.dialog_calls > 0 || blocking_dialog(shell) != nullptr) return;
  shell.close_after_dialog = false;
  // From the loop's next idle turn, after the dialog's answer has gone to the page, so that what it
  // leads to (a print, a save) is under way before the page is asked to settle.
  g_idle_add(&begin_remembered_close, &shell);
}

}  // namespace dv::shell
