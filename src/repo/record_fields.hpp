// Each record's fields, listed once: the member, its JSON key and where it is stored. The JSON
// reader and writer (record_json.cpp) and the table loads and saves (dataset_load.cpp,
// dataset_save.cpp) are all derived from these lists; a host test checks the tables that
// store/schema.cpp creates against them.
//
// `fields` lists the members in declaration order, which is the order of their JSON keys, of
// the array form and of the table's columns. A static_assert below keeps every member listed.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>

#include "repo/records.hpp"

namespace dv {

// One member: `key` in JSON, `column` in the record's table (empty for a record that has no
// table of its own). With `defaulted`, a missing JSON key (or a short array form) leaves the
// member at its default instead of failing.
template <auto Member>
struct Field {
  static constexpr auto member = Member;
  std::string_view key;
  std::string_view column = {};
  bool defaulted = false;
};

// A member holding compact JSON text: any JSON value is read into it as its compact text,
// written out as that text, and a stored text that is not one JSON value reads as none.
template <auto Member>
struct JsonTextField {
  static constexpr auto member = Member;
  std::string_view key;
  std::string_view column;
};

// Specialised for every record type: `name` as the reading failures show it, and `fields`.
// Records kept in a table of their own also give the `table` and the load's `order_by`.
template <class T>
struct RecordFields;

template <>
struct RecordFields<Person> {
  static constexpr std::string_view name = "struct Person";
  static constexpr std::string_view table = "person";
  static constexpr std::string_view order_by = "id";
  static constexpr std::tuple fields{
      Field<&Person::id>{"id", "id"},
      Field<&Person::badge>{"badge", "badge"},
      Field<&Person::name>{"name", "name"},
      Field<&Person::employment>{"employment", "employment"},
      Field<&Person::active>{"active", "active"},
      Field<&Person::notes>{"notes", "notes"},
  };
};

template <>
struct RecordFields<Shift> {
  static constexpr std::string_view name = "struct Shift";
  static constexpr std::string_view table = "shift";
  static constexpr std::string_view order_by = "print_order, id";
  static constexpr std::tuple fields{
      Field<&Shift::id>{"id", "id"},
      Field<&Shift::code>{"code", "code"},
      Field<&Shift::label>{"label", "label"},
      Field<&Shift::startTime>{"startTime", "start_time"},
      Field<&Shift::endTime>{"endTime", "end_time"},
      Field<&Shift::printOrder>{"printOrder", "print_order"},
      Field<&Shift::active>{"active", "active"},
  };
};

template <>
struct RecordFields<Rotation> {
  static constexpr std::string_view name = "struct Rotation";
  static constexpr std::string_view table = "rotation";
  static constexpr std::string_view order_by = "id";
  static constexpr std::tuple fields{
      Field<&Rotation::id>{"id", "id"},
      Field<&Rotation::name>{"name", "name"},
      Field<&Rotation::cycleLengthDays>{"cycleLengthDays", "cycle_length_days"},
      Field<&Rotation::pattern>{"pattern", "pattern"},
      Field<&Rotation::anchorDate>{"anchorDate", "anchor_date"},
  };
};

template <>
struct RecordFields<Assignment> {
  static constexpr std::string_view name = "struct Assignment";
  static constexpr std::string_view table = "assignment";
  static constexpr std::string_view order_by = "id";
  static constexpr std::tuple fields{
      Field<&Assignment::id>{"id", "id"},
      Field<&Assignment::personId>{"personId", "person_id"},
      Field<&Assignment::rotationId>{"rotationId", "rotation_id"},
      Field<&Assignment::shiftId>{"shiftId", "shift_id"},
      Field<&Assignment::phase>{"phase", "phase"},
      Field<&Assignment::crewLabel>{"crewLabel", "crew_label"},
      Field<&Assignment::effectiveFrom>{"effectiveFrom", "effective_from"},
      Field<&Assignment::effectiveTo>{"effectiveTo", "effective_to"},
  };
};

template <>
struct RecordFields<WeekdayRule> {
  static constexpr std::string_view name = "struct WeekdayRule";
  static constexpr std::string_view table = "weekday_rule";
  static constexpr std::string_view order_by = "id";
  static constexpr std::tuple fields{
      Field<&WeekdayRule::id>{"id", "id"},
      Field<&WeekdayRule::personId>{"personId", "person_id"},
      Field<&WeekdayRule::weekday>{"weekday", "weekday"},
      Field<&WeekdayRule::kind>{"kind", "kind"},
      Field<&WeekdayRule::shiftId>{"shiftId", "shift_id"},
      Field<&WeekdayRule::effectiveFrom>{"effectiveFrom", "effective_from"},
      Field<&WeekdayRule::effectiveTo>{"effectiveTo", "effective_to"},
  };
};

template <>
struct RecordFields<TimeOffType> {
  static constexpr std::string_view name = "struct TimeOffType";
  static constexpr std::string_view table = "time_off_type";
  static constexpr std::string_view order_by = "id";
  static constexpr std::tuple fields{
      Field<&TimeOffType::id>{"id", "id"},
      Field<&TimeOffType::code>{"code", "code"},
      Field<&TimeOffType::printLabel>{"printLabel", "print_label"},
  };
};

template <>
struct RecordFields<TimeOff> {
  static constexpr std::string_view name = "struct TimeOff";
  static constexpr std::string_view table = "time_off";
  static constexpr std::string_view order_by = "start_date, id";
  static constexpr std::tuple fields{
      Field<&TimeOff::id>{"id", "id"},
      Field<&TimeOff::personId>{"personId", "person_id"},
      Field<&TimeOff::typeId>{"typeId", "type_id"},
      Field<&TimeOff::startDate>{"startDate", "start_date"},
      Field<&TimeOff::endDate>{"endDate", "end_date"},
      Field<&TimeOff::note>{"note", "note"},
  };
};

template <>
struct RecordFields<ScheduleEvent> {
  static constexpr std::string_view name = "struct ScheduleEvent";
  static constexpr std::string_view table = "event";
  static constexpr std::string_view order_by = "id";
  static constexpr std::tuple fields{
      Field<&ScheduleEvent::id>{"id", "id"},
      Field<&ScheduleEvent::title>{"title", "title"},
      Field<&ScheduleEvent::bold>{"bold", "bold"},
      Field<&ScheduleEvent::startDate>{"startDate", "start_date"},
      Field<&ScheduleEvent::endDate>{"endDate", "end_date"},
      Field<&ScheduleEvent::recurrence>{"recurrence", "recurrence"},
      Field<&ScheduleEvent::interval>{"interval", "interval"},
      JsonTextField<&ScheduleEvent::ruleDetail>{"ruleDetail", "rule_detail"},
  };
};

// The table's own `id` column is not part of the record: SQLite assigns it.
template <>
struct RecordFields<EventException> {
  static constexpr std::string_view name = "struct EventException";
  static constexpr std::string_view table = "event_exception";
  static constexpr std::string_view order_by = "date";
  static constexpr std::tuple fields{
      Field<&EventException::eventId>{"eventId", "event_id"},
      Field<&EventException::date>{"date", "date"},
  };
};

template <>
struct RecordFields<DayOverride> {
  static constexpr std::string_view name = "struct DayOverride";
  static constexpr std::string_view table = "day_override";
  static constexpr std::string_view order_by = "date, id";
  static constexpr std::tuple fields{
      Field<&DayOverride::id>{"id", "id"},
      Field<&DayOverride::date>{"date", "date"},
      Field<&DayOverride::shiftId>{"shiftId", "shift_id"},
      Field<&DayOverride::personId>{"personId", "person_id"},
      Field<&DayOverride::kind>{"kind", "kind"},
      Field<&DayOverride::note>{"note", "note"},
  };
};

// JSON only: each settings row has a reading rule of its own (dataset_load.cpp, dataset_save.cpp).
template <>
struct RecordFields<Settings> {
  static constexpr std::string_view name = "struct Settings";
  static constexpr std::tuple fields{
      Field<&Settings::titleFormat>{"titleFormat"},
      Field<&Settings::subtitle>{"subtitle"},
      Field<&Settings::footerEnabled>{"footerEnabled"},
      Field<&Settings::footerFormat>{"footerFormat"},
      Field<&Settings::openLabel>{"openLabel"},
      Field<&Settings::showMiniCalendars>{.key = "showMiniCalendars", .defaulted = true},
      Field<&Settings::showPeopleBy>{.key = "showPeopleBy", .defaulted = true},
      Field<&Settings::paper>{"paper"},
      Field<&Settings::backupFolder>{"backupFolder"},
      Field<&Settings::lastOffpcBackupAt>{"lastOffpcBackupAt"},
      Field<&Settings::offpcReminderDays>{"offpcReminderDays"},
      Field<&Settings::weekStart>{"weekStart"},
      Field<&Settings::wizardDone>{"wizardDone"},
  };
};

// JSON only: each list is stored in its record's table.
template <>
struct RecordFields<Dataset> {
  static constexpr std::string_view name = "struct Dataset";
  static constexpr std::tuple fields{
      Field<&Dataset::people>{"people"},
      Field<&Dataset::shifts>{"shifts"},
      Field<&Dataset::rotations>{"rotations"},
      Field<&Dataset::assignments>{"assignments"},
      Field<&Dataset::weekdayRules>{"weekdayRules"},
      Field<&Dataset::timeOffTypes>{"timeOffTypes"},
      Field<&Dataset::timeOff>{"timeOff"},
      Field<&Dataset::events>{"events"},
      Field<&Dataset::eventExceptions>{"eventExceptions"},
      Field<&Dataset::overrides>{"overrides"},
      Field<&Dataset::settings>{"settings"},
  };
};

// ---------------------------------------------------------------- every member listed

namespace detail {
// Converts to any member type, to count how many values a record's braces take.
struct AnyMember {
  template <class V>
  operator V() const;
};
template <class T, class... Values>
constexpr std::size_t member_count() {
  if constexpr (requires { T{Values{}..., AnyMember{}}; }) {
    return member_count<T, Values..., AnyMember>();
  } else {
    return sizeof...(Values);
  }
}
template <class... T>
constexpr bool every_member_listed() {
  return ((std::tuple_size_v<decltype(RecordFields<T>::fields)> == member_count<T>()) && ...);
}
}  // namespace detail

static_assert(detail::every_member_listed<Person, Shift, Rotation, Assignment, WeekdayRule, TimeOffType, TimeOff,
                                          ScheduleEvent, EventException, DayOverride, Settings, Dataset>(),
              "a record's field list must name every member of the record");

}  // namespace dv
