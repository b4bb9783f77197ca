/*
 * Loads the source's dataset and the saved months of both files before anything is written, so a
 * read failure on either side returns before the target is touched; the writes then run through
 * write_without_foreign_keys.
 */
#include "repo/schedule_carry.hpp"

#include "repo/dataset_load.hpp"
#include "repo/dataset_save.hpp"
#include "repo/saved_months.hpp"

namespace dv {

Result<CarriedSchedule> carry_schedule(sqlite3* from, sqlite3* into) {
  const Result<Dataset> dataset = load_dataset(from);
  if (!dataset) return fail(dataset.error());
  const Result<SavedMonths> ours = load_months(from);
  if (!ours) return fail(ours.error());
  const Result<SavedMonths> theirs = load_months(into);
  if (!theirs) return fail(theirs.error());

  CarriedSchedule carried;
  for (const auto& [month, saved] : *theirs) {
    if (ours->count(month) == 0) ++carried.months_kept;
  }
  const Status written = write_without_foreign_keys(into, [&]() -> Status {
    if (Status s = write_dataset_rows(into, *dataset, false); !s) return s;
    for (const auto& [month, saved] : *ours) {
      const auto found = theirs->find(month);
      // Months compare by their full JSON text, so a month identical on both sides is neither
      // rewritten nor counted.
      if (found != theirs->end() && saved_month_json(found->second) == saved_month_json(saved)) continue;
      if (Status s = write_month_rows(into, saved); !s) return s;
      ++carried.months_written;
    }
    return {};
  });
  if (!written) return fail(written.error());
  return carried;
}

}  // namespace dv
