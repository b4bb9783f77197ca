import { describe, expect, it } from "vitest";
import { datesOfMonth, eventOccursOn, lastWeekdayOfMonth, rotationPresets, worksOnDate } from "./index";
import type { ScheduleEvent } from "./index";

describe("rotationPresets", () => {
  it("lists the five presets in order with patterns as long as their cycles", () => {
    expect(rotationPresets.map((p) => [p.id, p.name, p.cycleLengthDays, p.pattern])).toEqual([
      ["pitman", "2-2-3 (Pitman)", 14, "10001100111001"],
      ["three-four", "3 on / 4 off, 4 on / 3 off", 14, "11100001111000"],
      ["week-on-week-off", "Week on / week off", 14, "11111110000000"],
      ["four-on-four-off", "4-on-4-off", 8, "11110000"],
      ["weekdays", "Fixed weekdays (Mon\u2013Fri)", 7, "0111110"],
    ]);
    expect(rotationPresets[4].blurb).toBe("Work Monday through Friday. Set the start date to a Sunday.");
  });

  it("pitman crews with phases 0 and 7 cover every day exactly once", () => {
    for (const date of datesOfMonth("2026-02")) {
      const y = worksOnDate(rotationPresets[0].pattern, "2026-01-01", 0, date);
      const x = worksOnDate(rotationPresets[0].pattern, "2026-01-01", 7, date);
      expect(y !== x).toBe(true);
    }
  });
});

describe("worksOnDate", () => {
  const workedIn = (pattern: string, anchor: string, phase: number, month: string) =>
    datesOfMonth(month)
      .filter((date) => worksOnDate(pattern, anchor, phase, date))
      .map((date) => Number(date.slice(8)));

  it("never works with an empty pattern", () => {
    expect(workedIn("", "2024-01-01", 0, "2024-01")).toEqual([]);
  });

  it.each([
    [0, "2024-01", [1, 2, 3, 4, 9, 10, 11, 12, 17, 18, 19, 20, 25, 26, 27, 28]],
    [0, "2023-12", [1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27]],
    [2, "2024-01", [1, 2, 7, 8, 9, 10, 15, 16, 17, 18, 23, 24, 25, 26, 31]],
    [-6, "2024-01", [1, 2, 7, 8, 9, 10, 15, 16, 17, 18, 23, 24, 25, 26, 31]],
    [-16, "2024-01", [1, 2, 3, 4, 9, 10, 11, 12, 17, 18, 19, 20, 25, 26, 27, 28]],
  ])("11110000 anchored 2024-01-01 with phase %i works in %s on %j", (phase, month, days) => {
    expect(workedIn("11110000", "2024-01-01", phase, month)).toEqual(days);
  });

  it("runs the cycle backwards before the anchor", () => {
    expect(["2023-12-24", "2023-12-25", "2023-12-26", "2023-12-27"].every((d) => worksOnDate("11110000", "2024-01-01", 0, d))).toBe(true);
    expect(["2023-12-28", "2023-12-31"].some((d) => worksOnDate("11110000", "2024-01-01", 0, d))).toBe(false);
  });

  it("treats characters other than 1 as days off", () => {
    expect(workedIn("1x0 ", "2024-01-01", 0, "2024-01").slice(0, 3)).toEqual([1, 5, 9]);
  });
});

describe("lastWeekdayOfMonth", () => {
  it.each([
    [2024, 5, 5, 31],
    [2024, 2, 4, 29],
    [2023, 2, 2, 28],
    [2024, 3, 0, 31],
    [2024, 3, 1, 25],
  ])("%i-%i weekday %i is the %i", (y, m, weekday, day) => {
    expect(lastWeekdayOfMonth(y, m, weekday)).toBe(day);
  });
});

const event = (over: Partial<ScheduleEvent>): ScheduleEvent => ({
  id: 1,
  title: "E",
  bold: false,
  startDate: "2024-01-01",
  endDate: null,
  recurrence: "none",
  interval: null,
  ruleDetail: null,
  ...over,
});

const occurrences = (e: ScheduleEvent, months: string[], exceptions: string[] = []) =>
  months.flatMap(datesOfMonth).filter((date) => eventOccursOn(e, date, new Set(exceptions)));

describe("eventOccursOn", () => {
  it.each<[string, Partial<ScheduleEvent>, string[], string[]]>([
    ["none on its start date only", { startDate: "2024-01-10" }, ["2024-01"], ["2024-01-10"]],
    ["none ending before it starts never", { startDate: "2024-01-10", endDate: "2024-01-09" }, ["2024-01"], []],
    [
      "every 2 weeks from a Monday, both before and after",
      { recurrence: "every_n_weeks", startDate: "2024-01-15", interval: 2 },
      ["2024-01"],
      ["2024-01-01", "2024-01-15", "2024-01-29"],
    ],
    ...([0, null, -3] as const).map(
      (interval): [string, Partial<ScheduleEvent>, string[], string[]] => [
        `every_n_weeks with interval ${interval} every week`,
        { recurrence: "every_n_weeks", startDate: "2024-01-17", interval },
        ["2024-01"],
        ["2024-01-03", "2024-01-10", "2024-01-17", "2024-01-24", "2024-01-31"],
      ],
    ),
    [
      "weekly on Mondays and Wednesdays from the start",
      { recurrence: "weekly", startDate: "2024-01-10", ruleDetail: { weekdays: [1, 3] } },
      ["2024-01"],
      ["2024-01-10", "2024-01-15", "2024-01-17", "2024-01-22", "2024-01-24", "2024-01-29", "2024-01-31"],
    ],
    ...[{ weekdays: [] }, null, {}, { weekdays: "13" }].map(
      (ruleDetail): [string, Partial<ScheduleEvent>, string[], string[]] => [
        `weekly with rule detail ${JSON.stringify(ruleDetail)} on the start weekday`,
        { recurrence: "weekly", startDate: "2024-01-16", ruleDetail },
        ["2024-01"],
        ["2024-01-16", "2024-01-23", "2024-01-30"],
      ],
    ),
    [
      "monthly_date on the 31st only in 31-day months",
      { recurrence: "monthly_date", startDate: "2024-01-31" },
      ["2024-01", "2024-02", "2024-03", "2024-04"],
      ["2024-01-31", "2024-03-31"],
    ],
    [
      "monthly_date not before its start",
      { recurrence: "monthly_date", startDate: "2024-02-05" },
      ["2024-01", "2024-02"],
      ["2024-02-05"],
    ],
    [
      "second and last Friday",
      { recurrence: "monthly_nth_weekday", ruleDetail: { nth: [2, -1], weekday: 5 } },
      ["2024-03"],
      ["2024-03-08", "2024-03-29"],
    ],
    [
      "fifth Friday only in months that have one; last counts the fifth only",
      { recurrence: "monthly_nth_weekday", ruleDetail: { nth: [5], weekday: 5 } },
      ["2024-03", "2024-04", "2024-05"],
      ["2024-03-29", "2024-05-31"],
    ],
    [
      "last Friday of a five-Friday month is the fifth",
      { recurrence: "monthly_nth_weekday", ruleDetail: { nth: [-1], weekday: 5 } },
      ["2024-05"],
      ["2024-05-31"],
    ],
    ...[null, {}, { nth: [], weekday: 5 }, { nth: [1] }, { nth: [1], weekday: null }, { nth: [1], weekday: "5" }, [1, 5]].map(
      (ruleDetail): [string, Partial<ScheduleEvent>, string[], string[]] => [
        `monthly_nth_weekday with rule detail ${JSON.stringify(ruleDetail)} never`,
        { recurrence: "monthly_nth_weekday", ruleDetail },
        ["2024-03"],
        [],
      ],
    ),
    [
      "yearly on its month and day from its start",
      { recurrence: "yearly", startDate: "2024-07-04" },
      ["2023-07", "2024-07", "2025-07"],
      ["2024-07-04", "2025-07-04"],
    ],
    [
      "yearly from a 29 February only in leap years",
      { recurrence: "yearly", startDate: "2024-02-29" },
      ["2024-02", "2025-02", "2025-03", "2028-02"],
      ["2024-02-29", "2028-02-29"],
    ],
    ["an unknown recurrence never", { recurrence: "daily" as ScheduleEvent["recurrence"] }, ["2024-01"], []],
  ])("%s", (_name, over, months, expected) => {
    expect(occurrences(event(over), months)).toEqual(expected);
  });

  it.each<[ScheduleEvent["recurrence"], Partial<ScheduleEvent>]>([
    ["none", { startDate: "2024-01-10" }],
    ["weekly", { startDate: "2024-01-03" }],
    ["every_n_weeks", { startDate: "2024-01-17", interval: 1 }],
    ["monthly_date", { startDate: "2023-12-10" }],
    ["monthly_nth_weekday", { startDate: "2023-12-01", ruleDetail: { nth: [2], weekday: 3 } }],
    ["yearly", { startDate: "2020-01-10" }],
  ])("%s: an exception date removes its occurrence, the end date is the last", (recurrence, over) => {
    const e = event({ recurrence, ...over });
    const [first] = occurrences(e, ["2024-01"]);
    expect(eventOccursOn(e, first, new Set())).toBe(true);
    expect(eventOccursOn(e, first, new Set([first]))).toBe(false);
    expect(eventOccursOn({ ...e, endDate: first }, first, new Set())).toBe(true);
    const later = occurrences(e, ["2024-01", "2024-02", "2025-01"]).filter((d) => d > first);
    if (recurrence !== "none") expect(later.length).toBeGreaterThan(0);
    expect(later.filter((d) => eventOccursOn({ ...e, endDate: first }, d, new Set()))).toEqual([]);
  });
});
