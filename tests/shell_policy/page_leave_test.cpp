// The page's answer to a settle before the window closes or reloads, and the texts about changes
// that could not be saved, without GTK.
#include "shell/policy/page_leave.hpp"

#include <gtest/gtest.h>

namespace {

using dv::shell::SettleOutcome;

// Only saved, cause and unsaved are set; answered keeps its default. A default SettleOutcome
// counts as answered and saved, as the tests below rely on.
SettleOutcome not_saved(const char* cause, const char* unsaved = "") {
  SettleOutcome outcome;
  outcome.saved = false;
  outcome.cause = cause;
  outcome.unsaved = unsaved;
  return outcome;
}

// Only an object whose "saved" is the boolean false gives a not-saved outcome. A cause or unsaved
// value that is not a string reads as empty text. Everything else, including empty text, invalid
// JSON, a string "false" or a missing field, reads as saved. answered stays true in every case.
TEST(PageLeave, ReadsTheOutcomeOnlyFromAnObjectThatSaysNotSaved) {
  const struct {
    const char* json;
    bool saved;
    const char* cause;
    const char* unsaved;
  } cases[] = {
      {R"({"saved":false,"cause":"database is locked","unsaved":"changes to people"})", false, "database is locked",
       "changes to people"},
      {R"({"saved":false})", false, "", ""},
      {R"({"saved":false,"cause":7,"unsaved":null})", false, "", ""},
      {R"({"saved":true,"cause":"ignored"})", true, "", ""},
      {R"({"saved":"false"})", true, "", ""},
      {R"({})", true, "", ""},
      {"null", true, "", ""},
      {"true", true, "", ""},
      {"", true, "", ""},
      {"{not json", true, "", ""},
  };
  for (const auto& c : cases) {
    const SettleOutcome outcome = dv::shell::read_settle_outcome(c.json);
    EXPECT_TRUE(outcome.answered) << c.json;
    EXPECT_EQ(outcome.saved, c.saved) << c.json;
    EXPECT_EQ(outcome.cause, c.cause) << c.json;
    EXPECT_EQ(outcome.unsaved, c.unsaved) << c.json;
  }
}

// When the first argument is false, the navigation goes on if the page saved or never answered,
// and stops only on a not-saved answer. When it is true, the navigation never goes on, whatever
// the outcome.
TEST(PageLeave, AHeldNavigationGoesOnOnlyWhenNothingIsLostAndTheWindowStays) {
  const SettleOutcome saved;
  const SettleOutcome unsaved = not_saved("database is locked");
  SettleOutcome silent;
  silent.answered = false;
  EXPECT_TRUE(dv::shell::navigation_goes_on(false, saved));
  EXPECT_FALSE(dv::shell::navigation_goes_on(false, unsaved));
  EXPECT_TRUE(dv::shell::navigation_goes_on(false, silent));  // a page that stopped answering is loaded again
  EXPECT_FALSE(dv::shell::navigation_goes_on(true, saved));
  EXPECT_FALSE(dv::shell::navigation_goes_on(true, silent));
}

// The close and signal log lines insert unsaved and the cause into fixed sentences.
TEST(PageLeave, TheQuestionAndTheLogNameTheCauseAndWhatIsMissing) {
  const SettleOutcome outcome = not_saved("database or disk is full", "changes to people made since 14:03:05");
  const auto question = dv::shell::unsaved_close_question(outcome);
  EXPECT_EQ(question.title, "Dovanta");
  EXPECT_EQ(question.text, "Your latest changes could not be saved.");
  EXPECT_EQ(question.detail,
            "They could not be written to the schedule file: database or disk is full.\n\n"
            "Close without those changes, or keep the window open while Dovanta tries again to save them?");
  EXPECT_EQ(question.keep_open, "_Keep the Window Open");
  EXPECT_EQ(question.close, "_Close Without Those Changes");
  EXPECT_EQ(dv::shell::closed_without_saving_line(outcome),
            "closed without saving changes to people made since 14:03:05 (database or disk is full)");
  EXPECT_EQ(dv::shell::signal_without_saving_line(outcome),
            "ended on a termination signal without saving changes to people made since 14:03:05 (database or disk is full)");
  // With an empty cause and an empty unsaved, the signal line falls back to "the latest changes"
  // and "the reason is not known".
  const SettleOutcome bare = not_saved("");
  EXPECT_EQ(dv::shell::signal_without_saving_line(bare),
            "ended on a termination signal without saving the latest changes (the reason is not known)");
  // The flag chooses only the closing clause: whether a close backup was written.
  EXPECT_EQ(dv::shell::second_signal_line(true),
            "a second termination signal: ending without waiting for the page's saves; changes it had not saved are "
            "not in the file, and the close backup holds what the file holds");
  EXPECT_EQ(dv::shell::second_signal_line(false),
            "a second termination signal: ending without waiting for the page's saves; changes it had not saved are "
            "not in the file, and no close backup was written");
}

}  // namespace
