// Reading the whole dataset out of the schedule database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "repo/records.hpp"

namespace dv {

// The settings rows over the defaults, then the ten record tables in load order. Opens no
// transaction and writes nothing; the first failure ends the load.
Result<Dataset> load_dataset(sqlite3* db);

Result<std::vector<Assignment>> load_assignments(sqlite3* db);
Result<std::vector<WeekdayRule>> load_weekday_rules(sqlite3* db);
Result<std::vector<TimeOffType>> load_time_off_types(sqlite3* db);
Result<std::vector<TimeOff>> load_time_off(sqlite3* db);
Result<std::vector<ScheduleEvent>> load_events(sqlite3* db);
Result<std::vector<EventException>> load_event_exceptions(sqlite3* db);
Result<std::vector<DayOverride>> load_day_overrides(sqlite3* db);

// A stored offpc_reminder_days text: optional sign and digits only, within 64 bits; else 14.
std::int64_t parse_reminder_days(std::string_view text);

}  // namespace dv
