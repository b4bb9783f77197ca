// The schedule of one database written into another: what the store's open file held, carried
// into the file that another program put at the data file's path.
#pragma once

#include <sqlite3.h>

#include <cstddef>

#include "base/result.hpp"

namespace dv {

struct CarriedSchedule {
  std::size_t months_written = 0;  // saved months the target lacked or held differently
  std::size_t months_kept = 0;     // saved months only the target held
};

// Writes the schedule of `from` into `into`: its dataset replaces the target's, each of its saved
// months that the target lacks or holds differently is written, and saved months only the target
// holds stay. One transaction on `into`, foreign keys off as in a dataset save (a saved month may
// name people that a later save removed); a failure changes nothing there.
Result<CarriedSchedule> carry_schedule(sqlite3* from, sqlite3* into);

}  // namespace dv
