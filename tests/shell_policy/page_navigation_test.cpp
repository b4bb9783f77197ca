// The page's navigation rule, without GTK.
#include "shell/policy/page_navigation.hpp"

#include <gtest/gtest.h>

namespace {

// Each case gives the address before and after, the reload flag, and the expected result. The
// result is true only when the two addresses differ at most in the fragment, the target has a
// fragment, and this is not a reload. So the same address with a fragment stays unless reloaded,
// while dropping the fragment, changing the path or query, or an empty starting address does not.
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
    // Both addresses go into the failure message, so a failing case can be told apart from its
    // neighbours.
    EXPECT_EQ(dv::shell::stays_in_document(c.from, c.to, c.reload), c.stays) << c.from << " -> " << c.to;
  }
}

}  // namespace
