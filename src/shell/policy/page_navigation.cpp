/*
 * Tells a fragment-only move from a new document by comparing both addresses up to their first
 * '#'. A `to` without '#' or an empty `from` never stays.
 */
#include "shell/policy/page_navigation.hpp"

namespace dv::shell {

namespace {

std::string_view before_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

}  // namespace

bool stays_in_document(std::string_view from, std::string_view to, bool reload) {
  if (reload || to.find('#') == std::string_view::npos) return false;
  return !from.empty() && before_fragment(from) == before_fragment(to);
}

}  // namespace dv::shell
