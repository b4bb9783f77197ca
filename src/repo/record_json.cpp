#include "repo/record_json.hpp"

#include <charconv>

namespace dv {

Error invalid_type(JsonValue found, std::string_view expected) {
  return fail("invalid type: " + describe_found(found) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view key) { return fail("missing field `" + std::string(key) + "`"); }

Error detail::invalid_length(std::size_t length, std::string_view expected) {
  return fail("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

std::string detail::count_text(std::string_view struct_name, std::size_t count) {
  return std::string(struct_name) + " with " + std::to_string(count) + " elements";
}

Status read_value(JsonValue v, std::int64_t& out) {
  switch (v.type()) {
    case simdjson::dom::element_type::INT64: out = v.get_int64().value_unsafe(); return {};
    case simdjson::dom::element_type::UINT64:
      return fail("invalid value: integer `" + std::to_string(v.get_uint64().value_unsafe()) + "`, expected i64");
    default: return invalid_type(v, "i64");
  }
}

Status read_value(JsonValue v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_string().value_unsafe();
  return {};
}

Status read_value(JsonValue v, bool& out) {
  if (!v.is_bool()) return invalid_type(v, "a boolean");
  out = v.get_bool().value_unsafe();
  return {};
}

namespace {

// Any JSON value, kept as compact text; null is no value.
Status read_rule_detail(JsonValue v, ScheduleEvent& event) {
  if (v.is_null()) {
    event.ruleDetail.reset();
    return {};
  }
  std::string text;
  append_compact_json(text, v);
  event.ruleDetail = std::move(text);
  return {};
}

}  // namespace

Status read_value(JsonValue v, Person& out) {
  static constexpr std::array fields{field<&Person::id>("id"),          field<&Person::badge>("badge"),
                                     field<&Person::name>("name"),      field<&Person::employment>("employment"),
                                     field<&Person::active>("active"),  field<&Person::notes>("notes")};
  return read_record(v, out, fields, "struct Person");
}

Status read_value(JsonValue v, Shift& out) {
  static constexpr std::array fields{field<&Shift::id>("id"),
                                     field<&Shift::code>("code"),
                                     field<&Shift::label>("label"),
                                     field<&Shift::startTime>("startTime"),
                                     field<&Shift::endTime>("endTime"),
                                     field<&Shift::printOrder>("printOrder"),
                                     field<&Shift::active>("active")};
  return read_record(v, out, fields, "struct Shift");
}

Status read_value(JsonValue v, Rotation& out) {
  static constexpr std::array fields{field<&Rotation::id>("id"), field<&Rotation::name>("name"),
                                     field<&Rotation::cycleLengthDays>("cycleLengthDays"),
                                     field<&Rotation::pattern>("pattern"),
                                     field<&Rotation::anchorDate>("anchorDate")};
  return read_record(v, out, fields, "struct Rotation");
}

Status read_value(JsonValue v, Assignment& out) {
  static constexpr std::array fields{field<&Assignment::id>("id"),
                                     field<&Assignment::personId>("personId"),
                                     field<&Assignment::rotationId>("rotationId"),
                                     field<&Assignment::shiftId>("shiftId"),
                                     field<&Assignment::phase>("phase"),
                                     field<&Assignment::crewLabel>("crewLabel"),
                                     field<&Assignment::effectiveFrom>("effectiveFrom"),
                                     field<&Assignment::effectiveTo>("effectiveTo")};
  return read_record(v, out, fields, "struct Assignment");
}

Status read_value(JsonValue v, WeekdayRule& out) {
  static constexpr std::array fields{field<&WeekdayRule::id>("id"),
                                     field<&WeekdayRule::personId>("personId"),
                                     field<&WeekdayRule::weekday>("weekday"),
                                     field<&WeekdayRule::kind>("kind"),
                                     field<&WeekdayRule::shiftId>("shiftId"),
                                     field<&WeekdayRule::effectiveFrom>("effectiveFrom"),
                                     field<&WeekdayRule::effectiveTo>("effectiveTo")};
  return read_record(v, out, fields, "struct WeekdayRule");
}

Status read_value(JsonValue v, TimeOffType& out) {
  static constexpr std::array fields{field<&TimeOffType::id>("id"), field<&TimeOffType::code>("code"),
                                     field<&TimeOffType::printLabel>("printLabel")};
  return read_record(v, out, fields, "struct TimeOffType");
}

Status read_value(JsonValue v, TimeOff& out) {
  static constexpr std::array fields{field<&TimeOff::id>("id"),
                                     field<&TimeOff::personId>("personId"),
                                     field<&TimeOff::typeId>("typeId"),
                                     field<&TimeOff::startDate>("startDate"),
                                     field<&TimeOff::endDate>("endDate"),
                                     field<&TimeOff::note>("note")};
  return read_record(v, out, fields, "struct TimeOff");
}

Status read_value(JsonValue v, ScheduleEvent& out) {
  static constexpr std::array fields{field<&ScheduleEvent::id>("id"),
                                     field<&ScheduleEvent::title>("title"),
                                     field<&ScheduleEvent::bold>("bold"),
                                     field<&ScheduleEvent::startDate>("startDate"),
                                     field<&ScheduleEvent::endDate>("endDate"),
                                     field<&ScheduleEvent::recurrence>("recurrence"),
                                     field<&ScheduleEvent::interval>("interval"),
                                     FieldReader<ScheduleEvent>{"ruleDetail", Presence::Optional, &read_rule_detail}};
  return read_record(v, out, fields, "struct ScheduleEvent");
}

Status read_value(JsonValue v, EventException& out) {
  static constexpr std::array fields{field<&EventException::eventId>("eventId"),
                                     field<&EventException::date>("date")};
  return read_record(v, out, fields, "struct EventException");
}

Status read_value(JsonValue v, DayOverride& out) {
  static constexpr std::array fields{field<&DayOverride::id>("id"),
                                     field<&DayOverride::date>("date"),
                                     field<&DayOverride::shiftId>("shiftId"),
                                     field<&DayOverride::personId>("personId"),
                                     field<&DayOverride::kind>("kind"),
                                     field<&DayOverride::note>("note")};
  return read_record(v, out, fields, "struct DayOverride");
}

Status read_value(JsonValue v, Settings& out) {
  static constexpr std::array fields{
      field<&Settings::titleFormat>("titleFormat"),
      field<&Settings::subtitle>("subtitle"),
      field<&Settings::footerEnabled>("footerEnabled"),
      field<&Settings::footerFormat>("footerFormat"),
      field<&Settings::openLabel>("openLabel"),
      field<&Settings::showMiniCalendars>("showMiniCalendars", Presence::Defaulted),
      field<&Settings::showPeopleBy>("showPeopleBy", Presence::Defaulted),
      field<&Settings::paper>("paper"),
      field<&Settings::backupFolder>("backupFolder"),
      field<&Settings::lastOffpcBackupAt>("lastOffpcBackupAt"),
      field<&Settings::offpcReminderDays>("offpcReminderDays"),
      field<&Settings::weekStart>("weekStart"),
      field<&Settings::wizardDone>("wizardDone")};
  return read_record(v, out, fields, "struct Settings");
}

Status read_value(JsonValue v, Dataset& out) {
  static constexpr std::array fields{field<&Dataset::people>("people"),
                                     field<&Dataset::shifts>("shifts"),
                                     field<&Dataset::rotations>("rotations"),
                                     field<&Dataset::assignments>("assignments"),
                                     field<&Dataset::weekdayRules>("weekdayRules"),
                                     field<&Dataset::timeOffTypes>("timeOffTypes"),
                                     field<&Dataset::timeOff>("timeOff"),
                                     field<&Dataset::events>("events"),
                                     field<&Dataset::eventExceptions>("eventExceptions"),
                                     field<&Dataset::overrides>("overrides"),
                                     field<&Dataset::settings>("settings")};
  return read_record(v, out, fields, "struct Dataset");
}

Result<Dataset> read_dataset(JsonValue value) {
  Dataset dataset;
  if (Status s = read_value(value, dataset); !s) return fail(s.error());
  return dataset;
}

Result<Dataset> read_dataset_text(std::string_view text) {
  auto doc = JsonDocument::parse(text);
  if (!doc) return fail(doc.error());
  return read_dataset(doc->root());
}

// ---------------------------------------------------------------- writing

void append_json_int(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

namespace {

// Writes `{"k":v,...}`: each put() adds one member in call order.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_.push_back('{'); }
  ~ObjectWriter() { out_.push_back('}'); }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  ObjectWriter& put(std::string_view key, std::int64_t value) { return open(key), append_json_int(out_, value), *this; }
  ObjectWriter& put(std::string_view key, bool value) { return open(key), out_ += value ? "true" : "false", *this; }
  ObjectWriter& put(std::string_view key, const std::string& value) {
    return open(key), append_json_text(out_, value), *this;
  }
  ObjectWriter& put(std::string_view key, const OptText& value) {
    open(key);
    if (value) append_json_text(out_, *value); else out_ += "null";
    return *this;
  }
  ObjectWriter& put(std::string_view key, const OptInt& value) {
    open(key);
    if (value) append_json_int(out_, *value); else out_ += "null";
    return *this;
  }
  // A member whose value is JSON text already (null when absent).
  ObjectWriter& put_raw(std::string_view key, const OptText& json) {
    open(key);
    out_ += json ? std::string_view(*json) : std::string_view("null");
    return *this;
  }
  // Opens a member and leaves its value to the caller.
  std::string& member(std::string_view key) {
    open(key);
    return out_;
  }

 private:
  void open(std::string_view key) {
    if (!first_) out_.push_back(',');
    first_ = false;
    out_.push_back('"');
    out_.append(key);  // keys are fixed field names: nothing to escape
    out_ += "\":";
  }
  std::string& out_;
  bool first_ = true;
};

void append_record(std::string& out, const Person& r) {
  ObjectWriter(out).put("id", r.id).put("badge", r.badge).put("name", r.name).put("employment", r.employment)
      .put("active", r.active).put("notes", r.notes);
}
void append_record(std::string& out, const Shift& r) {
  ObjectWriter(out).put("id", r.id).put("code", r.code).put("label", r.label).put("startTime", r.startTime)
      .put("endTime", r.endTime).put("printOrder", r.printOrder).put("active", r.active);
}
void append_record(std::string& out, const Rotation& r) {
  ObjectWriter(out).put("id", r.id).put("name", r.name).put("cycleLengthDays", r.cycleLengthDays)
      .put("pattern", r.pattern).put("anchorDate", r.anchorDate);
}
void append_record(std::string& out, const Assignment& r) {
  ObjectWriter(out).put("id", r.id).put("personId", r.personId).put("rotationId", r.rotationId)
      .put("shiftId", r.shiftId).put("phase", r.phase).put("crewLabel", r.crewLabel)
      .put("effectiveFrom", r.effectiveFrom).put("effectiveTo", r.effectiveTo);
}
void append_record(std::string& out, const WeekdayRule& r) {
  ObjectWriter(out).put("id", r.id).put("personId", r.personId).put("weekday", r.weekday).put("kind", r.kind)
      .put("shiftId", r.shiftId).put("effectiveFrom", r.effectiveFrom).put("effectiveTo", r.effectiveTo);
}
void append_record(std::string& out, const TimeOffType& r) {
  ObjectWriter(out).put("id", r.id).put("code", r.code).put("printLabel", r.printLabel);
}
void append_record(std::string& out, const TimeOff& r) {
  ObjectWriter(out).put("id", r.id).put("personId", r.personId).put("typeId", r.typeId)
      .put("startDate", r.startDate).put("endDate", r.endDate).put("note", r.note);
}
void append_record(std::string& out, const ScheduleEvent& r) {
  ObjectWriter(out).put("id", r.id).put("title", r.title).put("bold", r.bold).put("startDate", r.startDate)
      .put("endDate", r.endDate).put("recurrence", r.recurrence).put("interval", r.interval)
      .put_raw("ruleDetail", r.ruleDetail);
}
void append_record(std::string& out, const EventException& r) {
  ObjectWriter(out).put("eventId", r.eventId).put("date", r.date);
}
void append_record(std::string& out, const DayOverride& r) {
  ObjectWriter(out).put("id", r.id).put("date", r.date).put("shiftId", r.shiftId).put("personId", r.personId)
      .put("kind", r.kind).put("note", r.note);
}
void append_record(std::string& out, const Settings& r) {
  ObjectWriter(out).put("titleFormat", r.titleFormat).put("subtitle", r.subtitle)
      .put("footerEnabled", r.footerEnabled).put("footerFormat", r.footerFormat).put("openLabel", r.openLabel)
      .put("showMiniCalendars", r.showMiniCalendars).put("showPeopleBy", r.showPeopleBy).put("paper", r.paper)
      .put("backupFolder", r.backupFolder).put("lastOffpcBackupAt", r.lastOffpcBackupAt)
      .put("offpcReminderDays", r.offpcReminderDays).put("weekStart", r.weekStart).put("wizardDone", r.wizardDone);
}

template <class T>
void append_list(std::string& out, const std::vector<T>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out.push_back(',');
    append_record(out, list[i]);
  }
  out.push_back(']');
}

}  // namespace

void append_dataset_json(std::string& out, const Dataset& d) {
  ObjectWriter object(out);
  append_list(object.member("people"), d.people);
  append_list(object.member("shifts"), d.shifts);
  append_list(object.member("rotations"), d.rotations);
  append_list(object.member("assignments"), d.assignments);
  append_list(object.member("weekdayRules"), d.weekdayRules);
  append_list(object.member("timeOffTypes"), d.timeOffTypes);
  append_list(object.member("timeOff"), d.timeOff);
  append_list(object.member("events"), d.events);
  append_list(object.member("eventExceptions"), d.eventExceptions);
  append_list(object.member("overrides"), d.overrides);
  append_record(object.member("settings"), d.settings);
}

std::string write_dataset(const Dataset& dataset) {
  std::string out;
  out.reserve(4096 + 100 * (dataset.people.size() + dataset.timeOff.size() + dataset.overrides.size()));
  append_dataset_json(out, dataset);
  return out;
}

}  // namespace dv
