#include "repo/dataset_save.hpp"

#include "store/db.hpp"

namespace dv {
namespace {

// One prepared INSERT run once per record. The dataset outlives every step, so texts are
// bound without a copy.
class Inserter {
 public:
  explicit Inserter(Statement statement) : s_(std::move(statement)) {}

  Inserter& bind(std::int64_t value) {
    sqlite3_bind_int64(s_.get(), ++index_, value);
    return *this;
  }
  Inserter& bind(bool value) { return bind(static_cast<std::int64_t>(value ? 1 : 0)); }
  Inserter& bind(const std::string& text) {
    sqlite3_bind_text(s_.get(), ++index_, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
  }
  Inserter& bind(const OptText& text) {
    if (text) return bind(*text);
    sqlite3_bind_null(s_.get(), ++index_);
    return *this;
  }
  Inserter& bind(const OptInt& value) {
    if (value) return bind(*value);
    sqlite3_bind_null(s_.get(), ++index_);
    return *this;
  }
  // Runs the statement with the values bound since the last run.
  Status run() {
    index_ = 0;
    const int rc = sqlite3_step(s_.get());
    sqlite3_reset(s_.get());
    if (rc != SQLITE_DONE) return fail(last_error(s_.db()));
    return {};
  }

 private:
  Statement s_;
  int index_ = 0;
};

template <class T, class BindRow>
Status insert_all(sqlite3* db, const char* sql, const std::vector<T>& list, BindRow bind_row) {
  if (list.empty()) return {};
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  Inserter insert(std::move(*statement));
  for (const T& record : list) {
    bind_row(insert, record);
    if (Status s = insert.run(); !s) return s;
  }
  return {};
}

Status insert_records(sqlite3* db, const Dataset& d) {
  Status s = insert_all(db, "INSERT INTO person (id, badge, name, employment, active, notes) VALUES (?1,?2,?3,?4,?5,?6)",
                        d.people, [](Inserter& i, const Person& r) {
                          i.bind(r.id).bind(r.badge).bind(r.name).bind(r.employment).bind(r.active).bind(r.notes);
                        });
  if (s) {
    s = insert_all(db,
                   "INSERT INTO shift (id, code, label, start_time, end_time, print_order, active) "
                   "VALUES (?1,?2,?3,?4,?5,?6,?7)",
                   d.shifts, [](Inserter& i, const Shift& r) {
                     i.bind(r.id).bind(r.code).bind(r.label).bind(r.startTime).bind(r.endTime).bind(r.printOrder)
                         .bind(r.active);
                   });
  }
  if (s) {
    s = insert_all(db,
                   "INSERT INTO rotation (id, name, cycle_length_days, pattern, anchor_date) VALUES (?1,?2,?3,?4,?5)",
                   d.rotations, [](Inserter& i, const Rotation& r) {
                     i.bind(r.id).bind(r.name).bind(r.cycleLengthDays).bind(r.pattern).bind(r.anchorDate);
                   });
  }
  if (s) {
    s = insert_all(db, "INSERT INTO time_off_type (id, code, print_label) VALUES (?1,?2,?3)", d.timeOffTypes,
                   [](Inserter& i, const TimeOffType& r) { i.bind(r.id).bind(r.code).bind(r.printLabel); });
  }
  if (s) {
    s = insert_all(db,
                   "INSERT INTO assignment (id, person_id, rotation_id, shift_id, phase, crew_label, effective_from, "
                   "effective_to) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
                   d.assignments, [](Inserter& i, const Assignment& r) {
                     i.bind(r.id).bind(r.personId).bind(r.rotationId).bind(r.shiftId).bind(r.phase).bind(r.crewLabel)
                         .bind(r.effectiveFrom).bind(r.effectiveTo);
                   });
  }
  if (s) {
    s = insert_all(db,
                   "INSERT INTO weekday_rule (id, person_id, weekday, kind, shift_id, effective_from, effective_to) "
                   "VALUES (?1,?2,?3,?4,?5,?6,?7)",
                   d.weekdayRules, [](Inserter& i, const WeekdayRule& r) {
                     i.bind(r.id).bind(r.personId).bind(r.weekday).bind(r.kind).bind(r.shiftId).bind(r.effectiveFrom)
                         .bind(r.effectiveTo);
                   });
  }
  if (s) {
    s = insert_all(db,
                   "INSERT INTO time_off (id, person_id, type_id, start_date, end_date, note) "
                   "VALUES (?1,?2,?3,?4,?5,?6)",
                   d.timeOff, [](Inserter& i, const TimeOff& r) {
                     i.bind(r.id).bind(r.personId).bind(r.typeId).bind(r.startDate).bind(r.endDate).bind(r.note);
                   });
  }
  if (s) {
    s = insert_all(db,
                   "INSERT INTO event (id, title, bold, start_date, end_date, recurrence, interval, rule_detail) "
                   "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
                   d.events, [](Inserter& i, const ScheduleEvent& r) {
                     i.bind(r.id).bind(r.title).bind(r.bold).bind(r.startDate).bind(r.endDate).bind(r.recurrence)
                         .bind(r.interval).bind(r.ruleDetail);
                   });
  }
  if (s) {
    s = insert_all(db, "INSERT INTO event_exception (event_id, date) VALUES (?1,?2)", d.eventExceptions,
                   [](Inserter& i, const EventException& r) { i.bind(r.eventId).bind(r.date); });
  }
  if (s) {
    s = insert_all(db,
                   "INSERT INTO day_override (id, date, shift_id, person_id, kind, note) VALUES (?1,?2,?3,?4,?5,?6)",
                   d.overrides, [](Inserter& i, const DayOverride& r) {
                     i.bind(r.id).bind(r.date).bind(r.shiftId).bind(r.personId).bind(r.kind).bind(r.note);
                   });
  }
  return s;
}

Status delete_rows(sqlite3* db, bool clear_months) {
  static constexpr const char* kChildren =
      "DELETE FROM event_exception; DELETE FROM event; DELETE FROM day_override; DELETE FROM time_off; "
      "DELETE FROM weekday_rule; DELETE FROM assignment;";
  static constexpr const char* kMonths =
      "DELETE FROM schedule_entry; DELETE FROM month_state; DELETE FROM settings WHERE key LIKE 'built_month:%';";
  static constexpr const char* kParents =
      "DELETE FROM person; DELETE FROM shift; DELETE FROM rotation; DELETE FROM time_off_type;";
  Status s = exec(db, kChildren);
  if (s && clear_months) s = exec(db, kMonths);
  if (s) s = exec(db, kParents);
  return s;
}

Status write_dataset_rows(sqlite3* db, const Dataset& dataset, bool clear_months) {
  auto transaction = Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  Status s = delete_rows(db, clear_months);
  if (s) s = insert_records(db, dataset);
  if (s) s = save_settings(db, dataset.settings);
  if (s) s = transaction->commit();
  return s;  // on failure the transaction's destructor rolls back
}

}  // namespace

Status save_dataset(sqlite3* db, const Dataset& dataset, bool clear_months) {
  if (Status s = exec(db, "PRAGMA foreign_keys=OFF"); !s) return s;
  const Status saved = write_dataset_rows(db, dataset, clear_months);
  const Status back_on = exec(db, "PRAGMA foreign_keys=ON");
  return saved ? back_on : saved;
}

Status save_settings(sqlite3* db, const Settings& settings) {
  if (Status s = exec(db, "DELETE FROM settings WHERE key NOT LIKE 'built_month:%'"); !s) return s;
  auto statement = Statement::prepare(db, "INSERT INTO settings (key, value) VALUES (?1,?2)");
  if (!statement) return fail(statement.error());
  Inserter insert(std::move(*statement));
  const std::string yes = "1";
  const std::string no = "0";
  const std::string reminder_days = std::to_string(settings.offpcReminderDays);
  const std::pair<const char*, const std::string*> rows[] = {
      {"title_format", &settings.titleFormat},
      {"subtitle", &settings.subtitle},
      {"footer_enabled", settings.footerEnabled ? &yes : &no},
      {"footer_format", &settings.footerFormat},
      {"open_label", &settings.openLabel},
      {"show_mini_calendars", settings.showMiniCalendars ? &yes : &no},
      {"show_people_by", &settings.showPeopleBy},
      {"paper", &settings.paper},
      {"offpc_reminder_days", &reminder_days},
      {"week_start", &settings.weekStart},
      {"wizard_done", settings.wizardDone ? &yes : &no},
  };
  for (const auto& [key, value] : rows) {
    const std::string key_text = key;
    if (Status s = insert.bind(key_text).bind(*value).run(); !s) return s;
  }
  if (settings.backupFolder) {
    auto row = Statement::prepare(db, "INSERT INTO settings (key, value) VALUES ('backup_folder', ?1)");
    if (!row) return fail(row.error());
    row->bind(1, std::string_view(*settings.backupFolder));
    if (Status s = row->run(); !s) return s;
  }
  if (settings.lastOffpcBackupAt) {
    auto row = Statement::prepare(db, "INSERT INTO settings (key, value) VALUES ('last_offpc_backup_at', ?1)");
    if (!row) return fail(row.error());
    row->bind(1, std::string_view(*settings.lastOffpcBackupAt));
    if (Status s = row->run(); !s) return s;
  }
  return {};
}

Status upsert_setting(sqlite3* db, std::string_view key, std::string_view value) {
  auto statement = Statement::prepare(
      db, "INSERT INTO settings (key, value) VALUES (?1,?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!statement) return fail(statement.error());
  statement->bind(1, key);
  statement->bind(2, value);
  return statement->run();
}

}  // namespace dv
