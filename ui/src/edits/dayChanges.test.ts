import { describe, expect, it } from "vitest";
import type { DayOverride } from "../engine/types";
import {
  AUTO_CHOICE,
  OPEN_CHOICE,
  addOneTimeEvent,
  addTimeOff,
  chooseForShift,
  personChoice,
  removeEventDate,
  removeTimeOff,
} from "./dayChanges";
import { DAY, OPEN_DAY, builtDay, team } from "./dayFixture.testkit";

const elsewhere: DayOverride = { id: 4, date: "2026-03-20", shiftId: 1, personId: 2, kind: "replace", note: null };

describe("chooseForShift", () => {
  // D (id 1) is worked by Ann on both days; N (id 2) by Bob on DAY and open on OPEN_DAY.
  it.each<[string, string, DayOverride[], number, string, DayOverride[]]>([
    ["a person on a worked shift replaces", DAY, [], 1, personChoice(2), [
      elsewhere,
      { id: 5, date: DAY, shiftId: 1, personId: 2, kind: "replace", note: null },
    ]],
    ["a person on a shift held by a weekday rule replaces", DAY, [], 2, personChoice(4), [
      elsewhere,
      { id: 5, date: DAY, shiftId: 2, personId: 4, kind: "replace", note: null },
    ]],
    ["a person on an open shift fills", OPEN_DAY, [], 2, personChoice(1), [
      elsewhere,
      { id: 5, date: OPEN_DAY, shiftId: 2, personId: 1, kind: "fill", note: null },
    ]],
    ["Open leaves the slot open with no person", DAY, [], 1, OPEN_CHOICE, [
      elsewhere,
      { id: 5, date: DAY, shiftId: 1, personId: null, kind: "remove", note: null },
    ]],
    ["the rules again delete the day's override of the shift only", DAY, [
      { id: 9, date: DAY, shiftId: 1, personId: 2, kind: "replace", note: "swap" },
      { id: 10, date: DAY, shiftId: 2, personId: 1, kind: "replace", note: null },
    ], 1, AUTO_CHOICE, [
      elsewhere,
      { id: 10, date: DAY, shiftId: 2, personId: 1, kind: "replace", note: null },
    ]],
    ["a second choice replaces the first and its id may come back", DAY, [
      { id: 9, date: DAY, shiftId: 1, personId: 2, kind: "replace", note: null },
    ], 1, personChoice(4), [
      elsewhere,
      { id: 5, date: DAY, shiftId: 1, personId: 4, kind: "replace", note: null },
    ]],
    ["a person after Open fills, as the shown slot is open", DAY, [
      { id: 9, date: DAY, shiftId: 1, personId: null, kind: "remove", note: null },
    ], 1, personChoice(2), [
      elsewhere,
      { id: 5, date: DAY, shiftId: 1, personId: 2, kind: "fill", note: null },
    ]],
  ])("%s", (_name, date, sameDay, shiftId, choice, expected) => {
    const data = team((d) => d.overrides.push(...sameDay));
    const day = builtDay(data, date);
    chooseForShift(data, day, shiftId, choice);
    expect(data.overrides).toEqual(expected);
  });

  it("fills a shift that the shown day has no slot for", () => {
    const data = team();
    const day = builtDay(data, DAY);
    data.shifts.push({ id: 7, code: "L", label: null, startTime: null, endTime: null, printOrder: 3, active: true });
    chooseForShift(data, day, 7, personChoice(1));
    expect(data.overrides.at(-1)).toEqual({ id: 5, date: DAY, shiftId: 7, personId: 1, kind: "fill", note: null });
  });

  it("choosing the same person twice leaves one override", () => {
    const data = team((d) => (d.overrides = []));
    const day = builtDay(data, DAY);
    chooseForShift(data, day, 1, personChoice(2));
    chooseForShift(data, builtDay(data, DAY), 1, personChoice(2));
    expect(data.overrides).toEqual([{ id: 1, date: DAY, shiftId: 1, personId: 2, kind: "replace", note: null }]);
  });
});

describe("time off", () => {
  it.each([
    ["a later Through spans the days", "2026-03-12", "2026-03-12"],
    ["Through on the day gives the day", DAY, DAY],
    ["an earlier Through gives the day itself", "2026-03-01", DAY],
    ["an empty Through gives the day itself", "", DAY],
  ])("%s", (_name, through, endDate) => {
    const data = team();
    addTimeOff(data, DAY, 2, 2, through);
    expect(data.timeOff.at(-1)).toEqual({ id: 5, personId: 2, typeId: 2, startDate: DAY, endDate, note: null });
    expect(data.timeOff).toHaveLength(2);
  });

  it("Remove deletes the whole entry, not only the day", () => {
    const data = team((d) =>
      d.timeOff.push({ id: 8, personId: 1, typeId: 2, startDate: DAY, endDate: DAY, note: null }),
    );
    removeTimeOff(data, 4);
    expect(data.timeOff.map((entry) => entry.id)).toEqual([8]);
  });
});

describe("events", () => {
  it("Remove this date adds one exception for the event and the date, once", () => {
    const data = team((d) => d.eventExceptions.push({ eventId: 9, date: DAY }));
    removeEventDate(data, 2, DAY);
    removeEventDate(data, 2, DAY);
    expect(data.eventExceptions).toEqual([
      { eventId: 9, date: DAY },
      { eventId: 2, date: DAY },
    ]);
    expect(data.events).toHaveLength(1);
  });

  it("Add event adds a bold one-time event with the trimmed title", () => {
    const data = team();
    addOneTimeEvent(data, DAY, "  Fire drill \t");
    expect(data.events.at(-1)).toEqual({
      id: 3,
      title: "Fire drill",
      bold: true,
      startDate: DAY,
      endDate: null,
      recurrence: "none",
      interval: null,
      ruleDetail: null,
    });
  });
});
