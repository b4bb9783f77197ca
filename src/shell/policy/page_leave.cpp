/*
 * Reads the page's answer to a settle request into a SettleOutcome and builds the question and log
 * lines the shell shows for one. read_settle_outcome fills cause and unsaved only for an answer of
 * saved false. Where the page left either field empty, cause_of and unsaved_of put a stock phrase
 * into each line.
 */
#include "shell/policy/page_leave.hpp"

#include <nlohmann/json.hpp>

#include "config/app_config.hpp"

namespace dv::shell {

namespace {

// Empty when the key is missing or holds a non-string, so such a field falls back to the stock
// phrase.
std::string text_of(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string cause_of(const SettleOutcome& outcome) {
  return outcome.cause.empty() ? "the reason is not known" : outcome.cause;
}

std::string unsaved_of(const SettleOutcome& outcome) {
  return outcome.unsaved.empty() ? "the latest changes" : outcome.unsaved;
}

}  // namespace

std::string_view leave_reason_name(LeaveReason reason) {
  switch (reason) {
    case LeaveReason::Close:
      return "close";
    case LeaveReason::Reload:
      return "reload";
    case LeaveReason::Signal:
      return "signal";
  }
  // Reached only by a value outside the enumerators, which is then named as a close.
  return "close";
}

SettleOutcome read_settle_outcome(std::string_view json_text) {
  SettleOutcome outcome;
  // Parsed without exceptions: text that is not JSON gives a value that is not an object, so the
  // default outcome (saved) is returned.
  const nlohmann::json value = nlohmann::json::parse(json_text, nullptr, false);
  if (!value.is_object()) return outcome;
  const auto saved = value.find("saved");
  // Only a boolean false reads as unsaved; {"saved":"no"} or a missing key both leave the outcome
  // saved with empty texts.
  if (saved == value.end() || !saved->is_boolean() || saved->get<bool>()) return outcome;
  outcome.saved = false;
  outcome.cause = text_of(value, "cause");
  outcome.unsaved = text_of(value, "unsaved");
  return outcome;
}

bool navigation_goes_on(bool window_closing, const SettleOutcome& outcome) {
  // An unanswered page lets the navigation go on even when saved is false: answered=false,
  // saved=false with the window open gives true.
  return !window_closing && (outcome.saved || !outcome.answered);
}

UnsavedCloseQuestion unsaved_close_question(const SettleOutcome& outcome) {
  return {
      std::string(config::kProductName),
      "Your latest changes could not be saved.",
      "They could not be written to the schedule file: " + cause_of(outcome) +
          ".\n\nClose without those changes, or keep the window open while Dovanta tries again to save them?",
      "_Keep the Window Open",
      "_Close Without Those Changes",
  };
}

std::string closed_without_saving_line(const SettleOutcome& outcome) {
  return "closed without saving " + unsaved_of(outcome) + " (" + cause_of(outcome) + ")";
}

std::string signal_without_saving_line(const SettleOutcome& outcome) {
  return "ended on a termination signal without saving " + unsaved_of(outcome) + " (" + cause_of(outcome) + ")";
}

std::string second_signal_line(bool close_backup_written) {
  return std::string("a second termination signal: ending without waiting for the page's saves; changes it had not saved "
                     "are not in the file, and ") +
         (close_backup_written ? "the close backup holds what the file holds" : "no close backup was written");
}

}  // namespace dv::shell
