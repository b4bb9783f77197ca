// Which navigations of the window's own page leave its document, and which items of the web view's
// own context menu the page keeps. Both free of GTK so that they can be tested on their own.
#pragma once

#include <string_view>
#include <vector>

namespace dv::shell {

// Whether a navigation from `from` to `to` stays in the same document (only the part after "#"
// changes), so that the page and its queued saves live on. A reload never does.
bool stays_in_document(std::string_view from, std::string_view to, bool reload);

// The kinds of item the web view offers in its context menu, as far as the page cares.
enum class MenuItem {
  Separator,
  Cut,
  Copy,
  Paste,
  PasteAsPlainText,
  Delete,
  SelectAll,
  InsertEmoji,
  InputMethods,
  Unicode,
  SpellingGuess,
  NoGuessesFound,
  IgnoreSpelling,
  LearnSpelling,
  IgnoreGrammar,
  Other,     // navigation (back, forward, stop, reload), links, images, media, downloads and the rest
};

// For each item of a context menu, whether the page's menu keeps it: the editing items only (what a
// text box offers), and a separator only between two kept items. A menu of nothing kept is none.
std::vector<bool> kept_menu_items(const std::vector<MenuItem>& items);

}  // namespace dv::shell
