import { describe, expect, it } from "vitest";
import type { DayOverride, Shift } from "../../engine/types";
import { dayHeading, editorShifts, eventsOfDay, shiftListLabel, shiftListValue, timeOffOfDay, timeOffRowText } from "./dayLists";
import { DAY, OPEN_DAY, builtDay, team } from "../../edits/dayFixture.testkit";

const shift = (id: number, code: string, printOrder: number, active = true): Shift => ({
  id,
  code,
  label: null,
  startTime: null,
  endTime: null,
  printOrder,
  active,
});

describe("dayHeading", () => {
  it.each([
    [DAY, "Tuesday 2026-03-10"],
    ["2026-03-01", "Sunday 2026-03-01"],
    ["2026-02-28", "Saturday 2026-02-28"],
  ])("%s", (date, heading) => {
    expect(dayHeading(builtDay(team(), date))).toBe(heading);
  });
});

describe("editorShifts", () => {
  it("keeps the active shifts by print order, equal orders in dataset order", () => {
    const shifts = [shift(5, "E", 2), shift(1, "N", 1), shift(9, "X", 0, false), shift(2, "A", 2), shift(3, "D", 1)];
    expect(editorShifts(shifts).map((s) => s.code)).toEqual(["N", "D", "E", "A"]);
    expect(shifts.map((s) => s.code)).toEqual(["E", "N", "X", "A", "D"]);
  });
});

describe("shiftListLabel", () => {
  const override = (shiftId: number, personId: number | null, kind: DayOverride["kind"]): DayOverride => ({
    id: 20 + shiftId,
    date: DAY,
    shiftId,
    personId,
    kind,
    note: null,
  });
  it.each<[string, string, DayOverride[], number, string]>([
    ["a rotation line", DAY, [], 1, "D — now Ann D"],
    ["a weekday-rule line", DAY, [], 2, "N — now Bob N (weekday rule)"],
    ["an open line", OPEN_DAY, [], 2, "N — now Open N"],
    ["a replaced person", DAY, [override(1, 2, "replace")], 1, "D — now Bob D (edited)"],
    ["a fill", OPEN_DAY, [override(2, 1, "fill")], 2, "N — now Ann N (edited)"],
    ["a removed slot", DAY, [override(1, null, "remove")], 1, "D — now Open D"],
  ])("%s", (_name, date, overrides, shiftId, label) => {
    const data = team((d) => d.overrides.push(...overrides.map((o) => ({ ...o, date }))));
    const day = builtDay(data, date);
    expect(shiftListLabel(data.shifts.find((s) => s.id === shiftId)!, day)).toBe(label);
  });

  it("a shift the day has no line for is not scheduled", () => {
    expect(shiftListLabel(shift(7, "L", 3), builtDay(team(), DAY))).toBe("L — not scheduled");
  });
});

describe("shiftListValue", () => {
  const on = (shiftId: number, personId: number | null, kind: DayOverride["kind"], date = DAY): DayOverride => ({
    id: 1,
    date,
    shiftId,
    personId,
    kind,
    note: null,
  });
  it.each<[string, DayOverride[], string]>([
    ["no override", [], "auto"],
    ["an override of another shift or date", [on(2, 1, "replace"), on(1, 1, "replace", OPEN_DAY)], "auto"],
    ["a remove", [on(1, null, "remove")], "open"],
    ["a remove that names a person", [on(1, 2, "remove")], "open"],
    ["a replace without a person", [on(1, null, "replace")], "open"],
    ["a replace", [on(1, 4, "replace")], "p:4"],
    ["a fill", [on(1, 3, "fill")], "p:3"],
  ])("%s", (_name, overrides, value) => {
    expect(shiftListValue(overrides, DAY, 1)).toBe(value);
  });
});

describe("time off of the day", () => {
  it("lists the entries that cover the date, first and last days included, in dataset order", () => {
    const data = team((d) =>
      d.timeOff.push(
        { id: 5, personId: 1, typeId: 2, startDate: DAY, endDate: DAY, note: null },
        { id: 6, personId: 1, typeId: 2, startDate: "2026-03-11", endDate: "2026-03-12", note: null },
        { id: 7, personId: 2, typeId: 1, startDate: "2026-03-01", endDate: "2026-03-09", note: null },
        { id: 8, personId: 3, typeId: 1, startDate: "2026-03-09", endDate: DAY, note: null },
      ),
    );
    expect(timeOffOfDay(data, DAY).map((entry) => entry.id)).toEqual([4, 5, 8]);
  });

  it.each([
    ["by name", "name", 4, 1, "Di Vacation (2026-03-02 – 2026-03-15)"],
    ["by ID", "id", 4, 1, "4 Vacation (2026-03-02 – 2026-03-15)"],
    ["a person who no longer exists", "name", 99, 2, "Person Sick (2026-03-02 – 2026-03-15)"],
    ["a type that no longer exists", "name", 4, 99, "Di  (2026-03-02 – 2026-03-15)"],
  ])("row text: %s", (_name, showPeopleBy, personId, typeId, text) => {
    const data = team((d) => (d.settings.showPeopleBy = showPeopleBy));
    expect(timeOffRowText(data, { ...data.timeOff[0], personId, typeId })).toBe(text);
  });
});

describe("events of the day", () => {
  it("lists the events that occur on the date, without removed occurrences, in dataset order", () => {
    const data = team((d) => {
      d.events.unshift(
        { id: 5, title: "Audit", bold: true, startDate: DAY, endDate: null, recurrence: "none", interval: null, ruleDetail: null },
        { id: 6, title: "Other day", bold: false, startDate: OPEN_DAY, endDate: null, recurrence: "none", interval: null, ruleDetail: null },
      );
      d.events.push({ ...d.events[0], id: 7, title: "Weekly, this date removed", recurrence: "weekly", startDate: "2026-03-03" });
      d.eventExceptions.push({ eventId: 7, date: DAY }, { eventId: 2, date: "2026-03-17" }, { eventId: 5, date: OPEN_DAY });
    });
    expect(eventsOfDay(data, DAY).map((event) => event.title)).toEqual(["Audit", "Staff meeting"]);
    expect(eventsOfDay(data, "2026-03-17").map((event) => event.title)).toEqual(["Weekly, this date removed"]);
  });
});
