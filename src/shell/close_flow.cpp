// Closing the window: the page first settles every queued save and tries its newest data once
// more (however long a slow disk takes; only a page that has stopped answering cuts the wait
// short), then the window goes and the event loop ends. When a close from the window cannot save
// the newest data, the planner is asked whether to close without it; a termination signal has no
// one to ask, so the page tries for a while and the program ends, logging what was not saved.
#include <utility>

#include "base/show_requests.hpp"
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
  drop_question(shell);
  if (GtkWindow* window = shell.main_window.window()) gtk_widget_destroy(GTK_WIDGET(window));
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
      end_close(shell);
    } else {
      call_off(shell);
    }
  });
}

void on_settled(Shell::Impl& shell, const SettleOutcome& outcome, bool for_signal) {
  if (!outcome.answered || outcome.saved) {
    end_close(shell);
  } else if (!shell.signalled) {
    ask(shell, outcome);
  } else if (!for_signal) {
    begin_settle(shell);  // a signal came during a close from the window: the page tries for a while
  } else {
    shell.app->log(signal_without_saving_line(outcome));
    end_close(shell);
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
    case CloseStep::Ending:
      return;
  }
}

void end_close_now(Shell::Impl& shell) {
  if (shell.closed || shell.close_step == CloseStep::Ending) return;
  stop_show_answers(shell);
  end_close(shell);
}

}  // namespace dv::shell
