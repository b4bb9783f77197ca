// A small team for the day editor's tests. On Tuesday 2026-03-10: Ann works D by rotation, Bob works N by a
// weekday rule, Di is on a two-week holiday and the weekly staff meeting falls on the day. On Wednesday
// 2026-03-11 N is open.
import { buildMonth, emptyDataset } from "../engine";
import type { BuiltDay, Dataset } from "../engine/types";

export const DAY = "2026-03-10";
export const OPEN_DAY = "2026-03-11";

export function team(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.settings.showPeopleBy = "name";
  d.people = [
    { id: 1, badge: "1", name: "Ann", employment: "full", active: true, notes: null },
    { id: 2, badge: "2", name: "Bob", employment: "full", active: true, notes: null },
    { id: 3, badge: "3", name: "Cy", employment: "part", active: false, notes: null },
    { id: 4, badge: "4", name: "Di", employment: "part", active: true, notes: null },
  ];
  d.shifts = [
    { id: 1, code: "D", label: null, startTime: null, endTime: null, printOrder: 1, active: true },
    { id: 2, code: "N", label: null, startTime: null, endTime: null, printOrder: 1, active: true },
    { id: 3, code: "X", label: null, startTime: null, endTime: null, printOrder: 0, active: false },
  ];
  d.rotations = [{ id: 1, name: "Every day", cycleLengthDays: 1, pattern: "1", anchorDate: "2026-01-01" }];
  d.assignments = [
    { id: 1, personId: 1, rotationId: 1, shiftId: 1, phase: 0, crewLabel: null, effectiveFrom: "2026-01-01", effectiveTo: null },
  ];
  d.weekdayRules = [
    { id: 1, personId: 2, weekday: 2, kind: "always_works", shiftId: 2, effectiveFrom: "2026-01-01", effectiveTo: null },
  ];
  d.timeOffTypes = [
    { id: 1, code: "VAC", printLabel: "Vacation" },
    { id: 2, code: "SICK", printLabel: "Sick" },
  ];
  d.timeOff = [{ id: 4, personId: 4, typeId: 1, startDate: "2026-03-02", endDate: "2026-03-15", note: null }];
  d.events = [
    {
      id: 2,
      title: "Staff meeting",
      bold: false,
      startDate: "2026-01-06",
      endDate: null,
      recurrence: "weekly",
      interval: null,
      ruleDetail: { weekdays: [2] },
    },
  ];
  d.overrides = [{ id: 4, date: "2026-03-20", shiftId: 1, personId: 2, kind: "replace", note: null }];
  edit(d);
  return d;
}

export function builtDay(data: Dataset, date: string): BuiltDay {
  const day = buildMonth(data, date.slice(0, 7)).days.find((candidate) => candidate.date === date);
  if (!day) throw new Error(`no day ${date}`);
  return day;
}
