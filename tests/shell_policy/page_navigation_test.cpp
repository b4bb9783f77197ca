// The page's navigation and context-menu rules, without GTK.
#include "shell/policy/page_navigation.hpp"

#include <gtest/gtest.h>

namespace {

using dv::shell::MenuItem;

TEST(PageNavigation, OnlyAFragmentChangeStaysInTheDocument) {
  const struct {
    const char* from;
    const char* to;
    bool reload;
    bool stays;
  } cases[] = {
      {"dovanta://localhost/index.html#/month", "dovanta://localhost/index.html#/settings", false, true},
      {"dovanta://localhost/index.html", "dovanta://localhost/index.html#/people", false, true},
      {"dovanta://localhost/index.html#/month", "dovanta://localhost/index.html#/month", true, false},
      {"dovanta://localhost/index.html#/month", "dovanta://localhost/index.html#/month", false, true},
      {"dovanta://localhost/index.html#/month", "dovanta://localhost/index.html", false, false},
      {"dovanta://localhost/index.html", "dovanta://localhost/index.html", false, false},
      {"dovanta://localhost/index.html#/month", "dovanta://localhost/other.html#/month", false, false},
      {"dovanta://localhost/index.html?a#/month", "dovanta://localhost/index.html#/month", false, false},
      {"", "dovanta://localhost/index.html#/month", false, false},  // the first load
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dv::shell::stays_in_document(c.from, c.to, c.reload), c.stays) << c.from << " -> " << c.to;
  }
}

TEST(PageContextMenu, KeepsTheEditingItemsWithSeparatorsOnlyBetweenThem) {
  using Items = std::vector<MenuItem>;
  using Kept = std::vector<bool>;
  const struct {
    const char* what;
    Items items;
    Kept kept;
  } cases[] = {
      {"the page itself: back, forward, stop, reload",
       {MenuItem::Other, MenuItem::Other, MenuItem::Other, MenuItem::Other},
       {false, false, false, false}},
      {"a text box",
       {MenuItem::Cut, MenuItem::Copy, MenuItem::Paste, MenuItem::Delete, MenuItem::Separator, MenuItem::SelectAll,
        MenuItem::Separator, MenuItem::InsertEmoji, MenuItem::Separator, MenuItem::InputMethods, MenuItem::Unicode},
       {true, true, true, true, true, true, true, true, true, true, true}},
      {"a misspelt word",
       {MenuItem::SpellingGuess, MenuItem::SpellingGuess, MenuItem::Separator, MenuItem::IgnoreSpelling,
        MenuItem::LearnSpelling, MenuItem::IgnoreGrammar, MenuItem::NoGuessesFound, MenuItem::PasteAsPlainText},
       Kept(8, true)},
      {"selected text beside navigation",
       {MenuItem::Copy, MenuItem::Separator, MenuItem::Other, MenuItem::Other, MenuItem::Separator, MenuItem::SelectAll},
       {true, true, false, false, false, true}},
      {"separators at the ends and in a row",
       {MenuItem::Separator, MenuItem::Other, MenuItem::Separator, MenuItem::Cut, MenuItem::Separator,
        MenuItem::Separator, MenuItem::Paste, MenuItem::Separator, MenuItem::Other},
       {false, false, false, true, true, false, true, false, false}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(dv::shell::kept_menu_items(c.items), c.kept) << c.what;
}

}  // namespace
