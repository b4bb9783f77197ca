// The page's context-menu rule, without GTK.
#include "shell/policy/context_menu.hpp"

#include <gtest/gtest.h>

namespace {

using dv::shell::MenuItem;

// Only editing items are kept: cut, copy, paste, delete, select-all, emoji, input methods, Unicode
// and the spelling items. Every Other is dropped. A separator survives only if a kept item comes
// before it and another comes after it. In a run of separators, only the first is kept, as in
// Copy, Sep, Other, Other, Sep, SelectAll, which gives true, true, false, false, false, true.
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
  // The result has one flag per input item, in the same order, so an empty menu gives an empty
  // vector.
  for (const auto& c : cases) EXPECT_EQ(dv::shell::kept_menu_items(c.items), c.kept) << c.what;
}

}  // namespace
