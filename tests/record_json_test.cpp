// The record JSON reader's results and failure texts, and the writer's form.
#include <gtest/gtest.h>

#include "repo/record_json.hpp"
#include "store_test_support.hpp"

namespace dv {
namespace {

// Reads `text` as a T; "" on success, else the failure text.
template <class T>
std::string read_error(std::string_view text, T* out = nullptr) {
  // Syntax failures come back prefixed with "parse: ", so they can never match one of the reader
  // failure texts expected below.
  auto doc = JsonDocument::parse(text);
  if (!doc) return "parse: " + doc.error();
  // The value is copied out even when reading fails, so with `out` given a caller sees whatever
  // the reader left in the record.
  T value{};
  Status s = read_value(doc->root(), value);
  if (out != nullptr) *out = value;
  // Status tests true on success, which turns a successful read into the empty text the case
  // tables use for "reads".
  return s ? "" : s.error();
}

// One input and its expected outcome. The Person and Settings tables share this shape; an empty
// error means the record must read.
struct ReadCase {
  const char* what;
  const char* json;
  const char* error;  // "" when the record reads
};

// Only id, badge, employment and active are given: name and notes may be left out, while dropping
// active fails.
constexpr const char* kPersonOk = R"({"id":1,"badge":"A","employment":"full","active":true})";

TEST(RecordJson, PersonReadingCases) {
  const ReadCase cases[] = {
      {"minimal person", kPersonOk, ""},
      {"missing active", R"({"id":1,"badge":"A","employment":"full"})", "missing field `active`"},
      {"id with fraction", R"({"id":3.0,"badge":"A","employment":"full","active":true})",
       "invalid type: floating point `3.0`, expected i64"},
      {"id with exponent", R"({"id":1e2,"badge":"A","employment":"full","active":true})",
       "invalid type: floating point `100.0`, expected i64"},
      {"id as string", R"({"id":"3","badge":"A","employment":"full","active":true})",
       R"(invalid type: string "3", expected i64)"},
      {"id above i64", R"({"id":9223372036854775808,"badge":"A","employment":"full","active":true})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"id beyond 64 bits", R"({"id":18446744073709551616,"badge":"A","employment":"full","active":true})",
       "invalid type: floating point `1.8446744073709552e19`, expected i64"},
      {"id below i64", R"({"id":-9223372036854775809,"badge":"A","employment":"full","active":true})",
       "invalid type: floating point `-9.223372036854776e18`, expected i64"},
      {"smallest i64", R"({"id":-9223372036854775808,"badge":"A","employment":"full","active":true})", ""},
      {"badge null", R"({"id":1,"badge":null,"employment":"full","active":true})",
       "invalid type: null, expected a string"},
      {"name as number", R"({"id":1,"badge":"A","name":5,"employment":"full","active":true})",
       "invalid type: integer `5`, expected a string"},
      {"active as string", R"({"id":1,"badge":"A","employment":"full","active":"yes"})",
       R"(invalid type: string "yes", expected a boolean)"},
      {"active as number", R"({"id":1,"badge":"A","employment":"full","active":1})",
       "invalid type: integer `1`, expected a boolean"},
      {"notes as object", R"({"id":1,"badge":"A","employment":"full","active":true,"notes":{}})",
       "invalid type: map, expected a string"},
      {"notes as list", R"({"id":1,"badge":"A","employment":"full","active":true,"notes":[]})",
       "invalid type: sequence, expected a string"},
      {"notes as boolean", R"({"id":1,"badge":"A","employment":"full","active":true,"notes":false})",
       "invalid type: boolean `false`, expected a string"},
      // keys are visited in byte order: "badge" < "id", whatever the text's order
      {"first bad key in byte order", R"({"id":"x","badge":5,"employment":"full","active":true})",
       "invalid type: integer `5`, expected a string"},
      {"type error before missing field", R"({"id":"x"})", R"(invalid type: string "x", expected i64)"},
      {"later duplicate counts (bad)", R"({"id":1,"id":"x","badge":"A","employment":"full","active":true})",
       R"(invalid type: string "x", expected i64)"},
      {"later duplicate counts (good)", R"({"id":"x","id":2,"badge":"A","employment":"full","active":true})", ""},
      {"unknown key of any value", R"({"zzz":{"deep":[1,null]},"id":1,"badge":"A","employment":"full","active":true})",
       ""},
      {"array form", R"([1,"A",null,"full",true,null])", ""},
      {"array form too short", R"([1,"A",null,"full",true])", "invalid length 5, expected struct Person with 6 elements"},
      {"array form too long", R"([1,"A",null,"full",true,null,7])",
       "invalid length 7, expected fewer elements in array"},
      {"array form bad value", R"([1,2,null,"full",true,null])", "invalid type: integer `2`, expected a string"},
      {"string for a record", R"("x")", R"(invalid type: string "x", expected struct Person)"},
      {"null for a record", "null", "invalid type: null, expected struct Person"},
      {"escaped text in message", R"({"id":"a\"b\n\u0001","badge":"A","employment":"full","active":true})",
       R"(invalid type: string "a\"b\n\u{1}", expected i64)"},
      {"negative zero is zero", R"({"id":-0,"badge":"A","employment":"full","active":true})", ""},
  };
  // Every case reads on its own, and `what` names the row that failed.
  for (const ReadCase& c : cases) {
    EXPECT_EQ(read_error<Person>(c.json), c.error) << c.what;
  }
}

// read_error is a template, so each row carries a reader for its own record type. This lets one
// table cover several types.
TEST(RecordJson, OtherRecordCases) {
  struct Case {
    const char* what;
    // The lambdas in the table capture nothing, so each converts to this plain function pointer.
    std::string (*read)(std::string_view);
    const char* json;
    const char* error;
  };
  // These pin rules beyond Person: an Assignment phase may be negative, and an unknown key is
  // ignored. A short array reports the record's full element count, and a scalar in place of a
  // record names the struct it expected.
  const Case cases[] = {
      {"phase may be negative", [](std::string_view t) { return read_error<Assignment>(t); },
       R"({"id":1,"personId":1,"rotationId":1,"shiftId":1,"phase":-3,"effectiveFrom":"2026-01-01"})", ""},
      {"interval with fraction", [](std::string_view t) { return read_error<ScheduleEvent>(t); },
       R"({"id":1,"title":"T","bold":false,"startDate":"2026-01-01","recurrence":"every_n_weeks","interval":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {"cycle length with fraction", [](std::string_view t) { return read_error<Rotation>(t); },
       R"({"id":1,"name":"R","cycleLengthDays":2.5,"pattern":"10","anchorDate":"2026-01-01"})",
       "invalid type: floating point `2.5`, expected i64"},
      {"rotation with extra key", [](std::string_view t) { return read_error<Rotation>(t); },
       R"({"id":1,"name":"R","cycleLengthDays":2,"pattern":"10","anchorDate":"2026-01-01","colour":"red"})", ""},
      {"exception short array", [](std::string_view t) { return read_error<EventException>(t); }, "[1]",
       "invalid length 1, expected struct EventException with 2 elements"},
      {"override without kind", [](std::string_view t) { return read_error<DayOverride>(t); },
       R"({"id":1,"date":"2026-01-01","shiftId":1})", "missing field `kind`"},
      {"weekday rule shift as text", [](std::string_view t) { return read_error<WeekdayRule>(t); },
       R"({"id":1,"personId":1,"weekday":2,"kind":"always_works","shiftId":"1","effectiveFrom":"x"})",
       R"(invalid type: string "1", expected i64)"},
      {"time-off type empty array", [](std::string_view t) { return read_error<TimeOffType>(t); }, "[]",
       "invalid length 0, expected struct TimeOffType with 3 elements"},
      {"time off as number", [](std::string_view t) { return read_error<TimeOff>(t); }, "2.5",
       "invalid type: floating point `2.5`, expected struct TimeOff"},
      {"shift as boolean", [](std::string_view t) { return read_error<Shift>(t); }, "true",
       "invalid type: boolean `true`, expected struct Shift"},
  };
  // Each row's reader is called on its own input and compared with that row's expected text.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.json), c.error) << c.what;
}

// The nine keys Settings cannot do without, written without braces so a case can wrap them or add
// keys after them. showMiniCalendars, showPeopleBy, backupFolder and lastOffpcBackupAt are left
// out on purpose, so their defaults can be checked.
constexpr const char* kSettingsRequired =
    R"("titleFormat":"T","subtitle":"S","footerEnabled":true,"footerFormat":"F","openLabel":"O","paper":"legal",)"
    R"("offpcReminderDays":7,"weekStart":"sunday","wizardDone":true)";

TEST(RecordJson, SettingsCases) {
  // The keys are wrapped in braces to make a complete object.
  const std::string required = std::string("{") + kSettingsRequired + "}";
  Settings settings;
  // The members left out take the defaults checked next: false, "id", and no value for both
  // optionals.
  ASSERT_EQ(read_error<Settings>(required, &settings), "");
  EXPECT_FALSE(settings.showMiniCalendars);
  EXPECT_EQ(settings.showPeopleBy, "id");
  EXPECT_FALSE(settings.backupFolder.has_value());
  EXPECT_FALSE(settings.lastOffpcBackupAt.has_value());
  EXPECT_EQ(settings.paper, "legal");

  // reading into a record that held values leaves none of them behind
  auto doc = JsonDocument::parse(required);
  // The reused record is given non-default values first, so that anything the read fails to reset
  // would show.
  Settings reused;
  reused.backupFolder = "/old";
  reused.showPeopleBy = "name";
  // read_value is called directly, so it reads into the record as it stands rather than into a
  // fresh one.
  ASSERT_TRUE(read_value(doc->root(), reused).ok());
  // A member absent from the JSON goes back to its default rather than keeping the old value, so
  // the reader does not only overwrite the keys that are present.
  EXPECT_FALSE(reused.backupFolder.has_value());
  EXPECT_EQ(reused.showPeopleBy, "id");

  // The array form has 13 positions in declaration order, as the "all thirteen" row spells out. A
  // five-element array is reported with length 7, not 5, so the length in that text is not simply
  // the array's size.
  const ReadCase cases[] = {
      {"empty object", "{}", "missing field `titleFormat`"},
      {"no weekStart",
       R"({"titleFormat":"T","subtitle":"S","footerEnabled":true,"footerFormat":"F","openLabel":"O","paper":"p",)"
       R"("offpcReminderDays":7,"wizardDone":true})",
       "missing field `weekStart`"},
      {"reminder days with fraction",
       R"({"titleFormat":"T","subtitle":"S","footerEnabled":true,"footerFormat":"F","openLabel":"O","paper":"p",)"
       R"("offpcReminderDays":0.5,"weekStart":"sunday","wizardDone":true})",
       "invalid type: floating point `0.5`, expected i64"},
      {"showMiniCalendars null",
       R"({"titleFormat":"T","subtitle":"S","footerEnabled":true,"footerFormat":"F","openLabel":"O","paper":"p",)"
       R"("offpcReminderDays":1,"weekStart":"sunday","wizardDone":true,"showMiniCalendars":null})",
       "invalid type: null, expected a boolean"},
      {"footerEnabled as text",
       R"({"titleFormat":"T","subtitle":"S","footerEnabled":"yes","footerFormat":"F","openLabel":"O","paper":"p",)"
       R"("offpcReminderDays":1,"weekStart":"sunday","wizardDone":true})",
       R"(invalid type: string "yes", expected a boolean)"},
      {"paper null",
       R"({"titleFormat":"T","subtitle":"S","footerEnabled":true,"footerFormat":"F","openLabel":"O","paper":null,)"
       R"("offpcReminderDays":1,"weekStart":"sunday","wizardDone":true})",
       "invalid type: null, expected a string"},
      {"array form: defaults end early", R"(["T","S",true,"F","O"])",
       "invalid length 7, expected struct Settings with 13 elements"},
      {"array form: all thirteen", R"(["T","S",true,"F","O",true,"name","letter",null,null,14,"sunday",false])", ""},
      {"array form: too many", R"(["T","S",true,"F","O",true,"name","letter",null,null,14,"sunday",false,1])",
       "invalid length 14, expected fewer elements in array"},
  };
  // Every row is read as Settings with no record to copy into.
  for (const ReadCase& c : cases) EXPECT_EQ(read_error<Settings>(c.json), c.error) << c.what;
}

// A Dataset is ten record lists plus settings, and has 11 positions in array form.
TEST(RecordJson, DatasetCases) {
  const std::string settings = std::string("{") + kSettingsRequired + "}";
  const std::string lists =
      R"("people":[],"shifts":[],"rotations":[],"assignments":[],"weekdayRules":[],"timeOffTypes":[],)"
      R"("timeOff":[],"events":[],"eventExceptions":[],"overrides":[])";
  // Without a settings key the read fails even though all ten lists are present.
  EXPECT_EQ(read_error<Dataset>("{" + lists + "}"), "missing field `settings`");
  EXPECT_EQ(read_error<Dataset>("{" + lists + ",\"settings\":" + settings + "}"), "");
  // Settings must be an object: null is refused with the struct's name.
  EXPECT_EQ(read_error<Dataset>("{" + lists + ",\"settings\":null}"), "invalid type: null, expected struct Settings");
  EXPECT_EQ(read_error<Dataset>(R"({"people":{}})"), "invalid type: map, expected a sequence");
  // Of the missing fields badge, employment and active, only badge is named: the first one in
  // declaration order.
  EXPECT_EQ(read_error<Dataset>(R"({"people":[{"id":1}]})"), "missing field `badge`");  // declaration order
  // In the array form the settings object comes after the ten lists.
  EXPECT_EQ(read_error<Dataset>("[[],[],[],[],[],[],[],[],[],[]," + settings + "]"), "");
  EXPECT_EQ(read_error<Dataset>("[[],[],[]]"), "invalid length 3, expected struct Dataset with 11 elements");
  // the first bad record ends the reading: "overrides" comes after "events" in byte order
  EXPECT_EQ(read_error<Dataset>(R"({"overrides":[1],"events":[2]})"), "invalid type: integer `2`, expected struct ScheduleEvent");
}

// ruleDetail keeps any JSON value as compact text, while null and a missing key both leave it
// empty.
TEST(RecordJson, RuleDetailKeepsAnyValueAndNullIsNone) {
  struct Case {
    const char* detail;  // nullptr: key missing
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"null", std::nullopt},
      {"{}", "{}"},
      {R"({"weekdays":[1,3,5]})", R"({"weekdays":[1,3,5]})"},
      {R"({ "b" : 1, "a" : [1.5, {"x": null}], "b" : 2 })", R"({"a":[1.5,{"x":null}],"b":2})"},
      {R"("text")", R"("text")"},
      {"-7", "-7"},
      {"false", "false"},
  };
  // Each case builds a weekly event, adding the ruleDetail key only when one is given.
  for (const Case& c : cases) {
    std::string json = R"({"id":1,"title":"T","bold":true,"startDate":"2026-01-01","recurrence":"weekly")";
    // The detail is pasted in as raw JSON, not as a quoted string.
    if (c.detail != nullptr) json += std::string(",\"ruleDetail\":") + c.detail;
    json += "}";
    // The event is read into its own record so that ruleDetail can be checked.
    ScheduleEvent event;
    ASSERT_EQ(read_error<ScheduleEvent>(json, &event), "") << json;
    EXPECT_EQ(event.ruleDetail, c.stored) << json;
  }
}

TEST(RecordJson, WriterPutsEveryFieldInOrderWithNulls) {
  Dataset d;
  // The notes text holds a quote, a newline, byte 0x01 and a backslash, so that every kind of
  // escape is exercised.
  d.people.push_back({7, "~7", std::nullopt, "part", false, "a \"quoted\"\nline\x01\\"});
  d.events.push_back({2, "Meeting", true, "2026-02-01", std::nullopt, "monthly_nth_weekday", std::nullopt,
                      R"({"nth":[1,-1],"weekday":3})"});
  d.eventExceptions.push_back({2, "2026-03-04"});
  d.settings.offpcReminderDays = -3;
  d.settings.backupFolder = "/media/usb/Ünïcode";
  EXPECT_EQ(write_dataset(d),
            R"({"people":[{"id":7,"badge":"~7","name":null,"employment":"part","active":false,)"
            R"("notes":"a \"quoted\"\nline\u0001\\"}],"shifts":[],"rotations":[],"assignments":[],)"
            R"("weekdayRules":[],"timeOffTypes":[],"timeOff":[],"events":[{"id":2,"title":"Meeting","bold":true,)"
            R"("startDate":"2026-02-01","endDate":null,"recurrence":"monthly_nth_weekday","interval":null,)"
            R"("ruleDetail":{"nth":[1,-1],"weekday":3}}],"eventExceptions":[{"eventId":2,"date":"2026-03-04"}],)"
            R"("overrides":[],"settings":{"titleFormat":"{Month} {YYYY}","subtitle":"Schedule","footerEnabled":true,)"
            R"("footerFormat":"Printed on {M/D/YYYY}","openLabel":"Open {shift}","showMiniCalendars":false,)"
            R"("showPeopleBy":"id","paper":"letter","backupFolder":"/media/usb/Ünïcode","lastOffpcBackupAt":null,)"
            R"("offpcReminderDays":-3,"weekStart":"sunday","wizardDone":false}})");
  // what the writer produces reads back to the same text
  auto again = read_dataset_text(write_dataset(d));
  ASSERT_TRUE(again.ok()) << again.error();
  // Comparing written texts checks every member at once.
  EXPECT_EQ(write_dataset(*again), write_dataset(d));
}

// Each fixture must be byte-for-byte in the writer's form: same key order, compact spacing,
// explicit nulls.
TEST(RecordJson, FixturesReadAndWriteBackUnchanged) {
  for (const char* name : {"small.json", "medium.json", "large.json"}) {
    const std::string text = test::fixture_text(name);
    auto dataset = read_dataset_text(text);
    ASSERT_TRUE(dataset.ok()) << name << ": " << dataset.error();
    EXPECT_EQ(write_dataset(*dataset), text) << name;
  }
}

// format_float keeps ".0" on integral values and switches to exponent form at 1e16 and at 1e-6.
// Between those, as with 1e15 and 0.00001, it writes plain digits.
TEST(RecordJson, FloatTextsAndFoundNames) {
  const std::pair<double, const char*> floats[] = {
      {1.5, "1.5"},       {3.0, "3.0"},       {100.0, "100.0"},  {0.0, "0.0"},          {-2.5, "-2.5"},
      {1e15, "1000000000000000.0"}, {1e16, "1e16"}, {1.25e17, "1.25e17"}, {0.00001, "0.00001"},
      {1e-6, "1e-6"},     {1.5e-7, "1.5e-7"}, {123456.789, "123456.789"},
  };
  for (const auto& [value, text] : floats) EXPECT_EQ(format_float(value), text) << text;

  // A cut-off object fails to parse.
  EXPECT_FALSE(JsonDocument::parse("{\"a\":").ok());
  // A number beyond the double range fails to parse.
  EXPECT_FALSE(JsonDocument::parse("1e400").ok());
  // Two array elements without a comma between them fail to parse.
  EXPECT_FALSE(JsonDocument::parse(R"(["a" 1])").ok());
  // A duplicated key keeps its last value. An integer beyond 64 bits parses as a double, and
  // compact output writes it as 1e20.
  auto doc = JsonDocument::parse(R"({"k":1,"k":"last","big":[99999999999999999999]})");
  ASSERT_TRUE(doc.ok());
  auto last = find_member(doc->root(), "k");
  ASSERT_TRUE(last.has_value());
  // describe_found gives the kind-and-value phrase that the failure texts use.
  EXPECT_EQ(describe_found(*last), R"(string "last")");
  EXPECT_FALSE(find_member(doc->root(), "missing").has_value());
  std::string compact;
  append_compact_json(compact, doc->root());
  // Compact output sorts the keys, writes each key once and drops all whitespace.
  EXPECT_EQ(compact, R"({"big":[1e20],"k":"last"})");
}

}  // namespace
}  // namespace dv
