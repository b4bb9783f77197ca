// Which items of the web view's own context menu the page keeps. Free of GTK so that it can be
// tested on its own.
#pragma once

#include <vector>

namespace dv::shell {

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
