// Waiting for the page's queued saves (window.__dovantaSettle) before the window closes or the
// page's document goes. The page takes no edits from then on, saves its newest data once more
// when that is not in the file yet, and answers whether it is. There is no time limit on the saves
// themselves: a slow disk may take as long as it takes. Only a page that has stopped answering
// ends the wait early: its web process is gone (the pending calls then fail), or a trivial script
// the host evaluates in it now and then has had no answer for kUnansweredLimitUs while the saves
// are still pending.
#include <functional>
#include <string>

#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

constexpr guint kProbeIntervalMs = 1000;
constexpr gint64 kUnansweredLimitUs = 10 * G_USEC_PER_SEC;

// Answers the JSON text of the page's outcome, or null when it has nothing to report.
constexpr char kSettle[] =
    "if (typeof window.__dovantaSettle !== 'function') return null;\n"
    "const outcome = await window.__dovantaSettle(reason);\n"
    "return outcome !== null && typeof outcome === 'object' ? JSON.stringify(outcome) : null;";

// The outcome when the page stopped answering before it said.
SettleOutcome page_gone() {
  SettleOutcome outcome;
  outcome.answered = false;
  return outcome;
}

GVariant* settle_arguments(LeaveReason reason) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  const std::string name(leave_reason_name(reason));
  g_variant_builder_add(&builder, "{sv}", "reason", g_variant_new_string(name.c_str()));
  return g_variant_builder_end(&builder);
}

// One wait. Its owners: the wait itself until it ends, and each script call still out, whose
// callback may come after the end (it then only lets go).
class PageSettle {
 public:
  PageSettle(WebKitWebView* view, std::function<void(const SettleOutcome&)> then)
      : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), then_(std::move(then)) {}

  void start(LeaveReason reason) {
    timer_ = g_timeout_add(kProbeIntervalMs, &PageSettle::on_tick, this);
    hold();
    webkit_web_view_call_async_javascript_function(view_, kSettle, -1, settle_arguments(reason), nullptr, nullptr,
                                                   cancellable_, &PageSettle::on_settled, this);
  }

 private:
  ~PageSettle() {
    g_object_unref(cancellable_);
    g_object_unref(view_);
  }

  void hold() { ++owners_; }
  void release() {
    if (--owners_ == 0) delete this;
  }

  // At most once: the page has settled its saves, or has stopped answering.
  void finish(const SettleOutcome& outcome) {
    if (done_) return;
    done_ = true;
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
    g_cancellable_cancel(cancellable_);
    std::function<void(const SettleOutcome&)> then = std::move(then_);
    try {
      then(outcome);
    } catch (...) {
      // Nothing may escape into GLib; the window or navigation goes on regardless.
    }
    release();  // the wait's own share
  }

  static void on_settled(GObject* view, GAsyncResult* result, gpointer data) {
    auto* wait = static_cast<PageSettle*>(data);
    // A result or an error (the web process is gone, or the wait was cancelled): either way done.
    SettleOutcome outcome;
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
      if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        outcome = read_settle_outcome(text != nullptr ? text : "");
        g_free(text);
      }
      g_object_unref(value);
    } else {
      outcome.answered = false;
    }
    g_clear_error(&error);
    wait->finish(outcome);
    wait->release();
  }

  static void on_probed(GObject* view, GAsyncResult* result, gpointer data) {
    auto* wait = static_cast<PageSettle*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value != nullptr) {
      g_object_unref(value);
      wait->probe_sent_at_ = 0;
    } else if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      wait->finish(page_gone());  // the page cannot run a script any more
    }
    g_clear_error(&error);
    wait->release();
  }

  static gboolean on_tick(gpointer data) {
    auto* wait = static_cast<PageSettle*>(data);
    if (wait->probe_sent_at_ != 0) {
      if (g_get_monotonic_time() - wait->probe_sent_at_ >= kUnansweredLimitUs) {
        wait->timer_ = 0;
        wait->finish(page_gone());
        return G_SOURCE_REMOVE;
      }
      return G_SOURCE_CONTINUE;
    }
    wait->probe_sent_at_ = g_get_monotonic_time();
    wait->hold();
    webkit_web_view_evaluate_javascript(wait->view_, "true", -1, nullptr, nullptr, wait->cancellable_,
                                        &PageSettle::on_probed, wait);
    return G_SOURCE_CONTINUE;
  }

  WebKitWebView* view_;  // held: a view whose window has gone fails the scripts, which ends the wait
  std::function<void(const SettleOutcome&)> then_;
  GCancellable* cancellable_ = g_cancellable_new();
  guint timer_ = 0;
  gint64 probe_sent_at_ = 0;  // monotonic time of the probe still out, 0 for none
  int owners_ = 1;
  bool done_ = false;
};

}  // namespace

void settle_page(WebKitWebView* view, LeaveReason reason, std::function<void(const SettleOutcome&)> then) {
  PageSettle* wait = nullptr;
  try {
    wait = new PageSettle(view, then);
  } catch (...) {
    then(page_gone());  // no wait without memory for it: go on at once
    return;
  }
  wait->start(reason);
}

}  // namespace dv::shell
