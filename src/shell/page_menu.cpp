/*
 * Prunes each context menu the web view is about to show. on_context_menu maps every item to a
 * MenuItem kind, asks kept_menu_items which to keep, removes the others, and returns TRUE so that
 * no menu shows when nothing is left. keep_editing_menu_only attaches this handler to the view's
 * "context-menu" signal.
 */
#include "shell/page_menu.hpp"

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/policy/context_menu.hpp"

namespace dv::shell {

namespace {

MenuItem menu_item_of(WebKitContextMenuItem* item) {
  // Separators are checked first, as they carry no stock action.
  if (webkit_context_menu_item_is_separator(item)) return MenuItem::Separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuItem::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuItem::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuItem::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return MenuItem::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return MenuItem::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuItem::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI: return MenuItem::InsertEmoji;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS: return MenuItem::InputMethods;
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE: return MenuItem::Unicode;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS: return MenuItem::SpellingGuess;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: return MenuItem::NoGuessesFound;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: return MenuItem::IgnoreSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: return MenuItem::LearnSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return MenuItem::IgnoreGrammar;
    // Every stock action not listed here, such as reload or back, becomes Other, left to
    // kept_menu_items to judge.
    default: return MenuItem::Other;
  }
}

// Returns TRUE (no menu at all) when nothing is left.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  try {
    std::vector<WebKitContextMenuItem*> items;
    std::vector<MenuItem> kinds;
    // Items and kinds are gathered before any removal, so the walk never runs over a list being
    // changed under it.
    for (GList* at = webkit_context_menu_get_items(menu); at != nullptr; at = at->next) {
      auto* item = static_cast<WebKitContextMenuItem*>(at->data);
      items.push_back(item);
      kinds.push_back(menu_item_of(item));
    }
    // kept[i] is read for each item, so kept_menu_items must return at least one flag per kind, in
    // the same order.
    const std::vector<bool> kept = kept_menu_items(kinds);
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (kept[i]) {
        any = true;
      } else {
        webkit_context_menu_remove(menu, items[i]);
      }
    }
    // FALSE lets WebKit show the pruned menu; TRUE stops it.
    return any ? FALSE : TRUE;
  } catch (...) {
    return TRUE;  // no menu rather than one that may still offer Reload
  }
}

}  // namespace

void keep_editing_menu_only(WebKitWebView* view) {
  // No user data; the handler stays connected for as long as the view emits the signal.
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace dv::shell
