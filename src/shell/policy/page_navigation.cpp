#include "shell/policy/page_navigation.hpp"

namespace dv::shell {

namespace {

std::string_view before_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

bool is_editing(MenuItem item) { return item != MenuItem::Separator && item != MenuItem::Other; }

}  // namespace

bool stays_in_document(std::string_view from, std::string_view to, bool reload) {
  if (reload || to.find('#') == std::string_view::npos) return false;
  return !from.empty() && before_fragment(from) == before_fragment(to);
}

std::vector<bool> kept_menu_items(const std::vector<MenuItem>& items) {
  std::vector<bool> kept(items.size(), false);
  bool editing_before = false;           // a kept item stands before the pending separator
  std::size_t pending = items.size();    // the separator to keep if another kept item follows
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == MenuItem::Separator) {
      if (editing_before && pending == items.size()) pending = i;
      continue;
    }
    if (!is_editing(items[i])) continue;
    if (pending != items.size()) kept[pending] = true;
    pending = items.size();
    kept[i] = true;
    editing_before = true;
  }
  return kept;
}

}  // namespace dv::shell
