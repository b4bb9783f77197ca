// What the page answers when the window asks it to settle its saves before closing, reloading or
// ending on a termination signal, and the texts the shell shows or logs about changes that could
// not be saved. Free of GTK so that it can be tested on its own.
#pragma once

#include <string>
#include <string_view>

namespace dv::shell {

// Why the page is asked to settle. The page tries the newest data once more for a close or a
// reload, and for a while on a signal (no one is there to ask).
enum class LeaveReason { Close, Reload, Signal };

// The reason as the page's settle function takes it: "close", "reload" or "signal".
std::string_view leave_reason_name(LeaveReason reason);

struct SettleOutcome {
  // False when the page stopped answering (its web process gone or hung) before it said.
  bool answered = true;
  // False when the page reported that its newest data is not in the file.
  bool saved = true;
  std::string cause;    // why the last save failed, as the page has it
  std::string unsaved;  // which changes are missing, as the page describes them
};

// Reads the page's answer: the JSON text of {saved: false, cause, unsaved}, or anything else (no
// text, null, an older page's true) for "nothing left unsaved".
SettleOutcome read_settle_outcome(std::string_view json_text);

// Whether a navigation held for the settle goes on: not once the window is closing, and not when
// the page reports its newest data unsaved (the page then stays, and says so).
bool navigation_goes_on(bool window_closing, const SettleOutcome& outcome);

// The question asked when a close from the window cannot save the newest data.
struct UnsavedCloseQuestion {
  std::string title;
  std::string text;       // the question itself
  std::string detail;     // naming the cause
  std::string keep_open;  // the default answer
  std::string close;
};
UnsavedCloseQuestion unsaved_close_question(const SettleOutcome& outcome);

// Log lines: the planner closed without the changes; a signal ended the program without them;
// a second signal ended it without waiting for the page, with or without a close backup written
// (a failed one has its own line).
std::string closed_without_saving_line(const SettleOutcome& outcome);
std::string signal_without_saving_line(const SettleOutcome& outcome);
std::string second_signal_line(bool close_backup_written);

}  // namespace dv::shell
