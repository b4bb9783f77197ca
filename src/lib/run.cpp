/*
 * Writes one line to standard error and returns status 1.
 */
#include "lib/run.hpp"

#include <cstdio>

namespace dv {

int run(int, char**) {
  std::fputs("Dovanta: the window is not built yet\n", stderr);
  return 1;
}

}  // namespace dv
