#include "shell/policy/context_menu.hpp"

namespace dv::shell {

namespace {

bool is_editing(MenuItem item) { return item != MenuItem::Separator && item != MenuItem::Other; }

}  // namespace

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
