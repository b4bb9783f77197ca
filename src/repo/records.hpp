// The dataset records, fields in declaration order (the order of their JSON keys and of
// their array form). Optional fields are std::optional; `ruleDetail` is kept as its compact
// JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

struct Person {
  std::int64_t id = 0;
  std::string badge;
  OptText name;
  std::string employment;
  bool active = false;
  OptText notes;
};

struct Shift {
  std::int64_t id = 0;
  std::string code;
  OptText label;
  OptText startTime;
  OptText endTime;
  std::int64_t printOrder = 0;
  bool active = false;
};

struct Rotation {
  std::int64_t id = 0;
  std::string name;
  std::int64_t cycleLengthDays = 0;
  std::string pattern;
  std::string anchorDate;
};

struct Assignment {
  std::int64_t id = 0;
  std::int64_t personId = 0;
  std::int64_t rotationId = 0;
  std::int64_t shiftId = 0;
  std::int64_t phase = 0;
  OptText crewLabel;
  std::string effectiveFrom;
  OptText effectiveTo;
};

struct WeekdayRule {
  std::int64_t id = 0;
  std::int64_t personId = 0;
  std::int64_t weekday = 0;
  std::string kind;
  OptInt shiftId;
  std::string effectiveFrom;
  OptText effectiveTo;
};

struct TimeOffType {
  std::int64_t id = 0;
  std::string code;
  std::string printLabel;
};

struct TimeOff {
  std::int64_t id = 0;
  std::int64_t personId = 0;
  std::int64_t typeId = 0;
  std::string startDate;
  std::string endDate;
  OptText note;
};

// `ruleDetail` holds compact JSON text (never the text "null": a JSON null is no value).
struct ScheduleEvent {
  std::int64_t id = 0;
  std::string title;
  bool bold = false;
  std::string startDate;
  OptText endDate;
  std::string recurrence;
  OptInt interval;
  OptText ruleDetail;
};

struct EventException {
  std::int64_t eventId = 0;
  std::string date;
};

struct DayOverride {
  std::int64_t id = 0;
  std::string date;
  std::int64_t shiftId = 0;
  OptInt personId;
  std::string kind;
  OptText note;
};

// Members start at the defaults that a new database and a missing settings row give; the page
// holds the same values in ui/src/engine/defaultSettings.json (a host test compares them).
struct Settings {
  std::string titleFormat = "{Month} {YYYY}";
  std::string subtitle = "Schedule";
  bool footerEnabled = true;
  std::string footerFormat = "Printed on {M/D/YYYY}";
  std::string openLabel = "Open {shift}";
  bool showMiniCalendars = false;
  std::string showPeopleBy = "id";
  std::string paper = "letter";
  OptText backupFolder;
  OptText lastOffpcBackupAt;
  std::int64_t offpcReminderDays = 14;
  std::string weekStart = "sunday";
  bool wizardDone = false;
};

struct Dataset {
  std::vector<Person> people;
  std::vector<Shift> shifts;
  std::vector<Rotation> rotations;
  std::vector<Assignment> assignments;
  std::vector<WeekdayRule> weekdayRules;
  std::vector<TimeOffType> timeOffTypes;
  std::vector<TimeOff> timeOff;
  std::vector<ScheduleEvent> events;
  std::vector<EventException> eventExceptions;
  std::vector<DayOverride> overrides;
  Settings settings;
};

}  // namespace dv
