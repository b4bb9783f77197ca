import { describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import type { ScheduleEvent } from "../engine/types";
import { canAddEvent, deleteEvent, eventSummary, FIRST_EVENT_FORM, newEvent, toggled, type EventForm } from "./eventRecords";

const form = (change: Partial<EventForm> = {}): EventForm => ({ ...FIRST_EVENT_FORM, title: "Training", start: "2026-03-03", ...change });
const event = (change: Partial<ScheduleEvent> = {}): ScheduleEvent => ({
  id: 1, title: "Drill", bold: true, startDate: "2026-03-03", endDate: null, recurrence: "none", interval: null, ruleDetail: null, ...change,
});

// Settings of other recurrences changed away from their first values; none of them may leak into the record.
const changedElsewhere: Partial<EventForm> = { everyWeeks: 5, weekdays: [6, 0], nth: [-1], monthWeekday: 4 };

describe("newEvent", () => {
  it.each<[string, Partial<EventForm>, Pick<ScheduleEvent, "recurrence" | "interval" | "ruleDetail">]>([
    ["one time", {}, { recurrence: "none", interval: null, ruleDetail: null }],
    ["weekly with the first values", { recurrence: "weekly" }, { recurrence: "weekly", interval: null, ruleDetail: { weekdays: [2] } }],
    ["weekly in the order chosen", { recurrence: "weekly", weekdays: [5, 1] }, { recurrence: "weekly", interval: null, ruleDetail: { weekdays: [5, 1] } }],
    ["weekly emptied", { recurrence: "weekly", weekdays: [] }, { recurrence: "weekly", interval: null, ruleDetail: { weekdays: [] } }],
    ["every N weeks, 3", { recurrence: "every_n_weeks", everyWeeks: 3 }, { recurrence: "every_n_weeks", interval: 3, ruleDetail: null }],
    ["every N weeks, emptied box", { recurrence: "every_n_weeks", everyWeeks: 0 }, { recurrence: "every_n_weeks", interval: 0, ruleDetail: null }],
    ["monthly same date", { recurrence: "monthly_date", ...changedElsewhere }, { recurrence: "monthly_date", interval: null, ruleDetail: null }],
    [
      "monthly nth weekday with the first values",
      { recurrence: "monthly_nth_weekday" },
      { recurrence: "monthly_nth_weekday", interval: null, ruleDetail: { nth: [2, 4], weekday: 1 } },
    ],
    [
      "monthly nth weekday as chosen",
      { recurrence: "monthly_nth_weekday", nth: [-1, 1], monthWeekday: 5 },
      { recurrence: "monthly_nth_weekday", interval: null, ruleDetail: { nth: [-1, 1], weekday: 5 } },
    ],
    ["monthly nth weekday emptied", { recurrence: "monthly_nth_weekday", nth: [] }, { recurrence: "monthly_nth_weekday", interval: null, ruleDetail: { nth: [], weekday: 1 } }],
    ["yearly after other settings changed", { recurrence: "yearly", ...changedElsewhere }, { recurrence: "yearly", interval: null, ruleDetail: null }],
    ["one time after other settings changed", { ...changedElsewhere }, { recurrence: "none", interval: null, ruleDetail: null }],
  ])("%s", (_name, change, expected) => {
    expect(newEvent([event({ id: 4 })], form(change))).toEqual({
      id: 5, title: "Training", bold: true, startDate: "2026-03-03", endDate: null, ...expected,
    });
  });

  it.each<[Partial<EventForm>, Partial<ScheduleEvent>]>([
    [{ title: "  Fire drill \t" }, { title: "Fire drill" }],
    [{ end: "2026-06-30" }, { endDate: "2026-06-30" }],
    [{ end: "" }, { endDate: null }],
    [{ start: "2026-05-01", end: "2026-04-01" }, { startDate: "2026-05-01", endDate: "2026-04-01" }],
    [{ bold: false }, { bold: false }],
  ])("writes %o as %o", (change, expected) => {
    expect(newEvent([], form(change))).toMatchObject({ id: 1, ...expected });
  });

  it("does not share the chosen lists with the form", () => {
    const f = form({ recurrence: "weekly", weekdays: [1] });
    const written = newEvent([], f);
    f.weekdays.push(3);
    expect(written.ruleDetail).toEqual({ weekdays: [1] });
  });
});

describe("canAddEvent", () => {
  it.each<[string, Partial<EventForm>, boolean]>([
    ["title and start", {}, true],
    ["title of blanks", { title: "   " }, false],
    ["empty title", { title: "" }, false],
    ["no start", { start: "" }, false],
    ["no end is fine", { end: "" }, true],
    ["every N weeks, whole", { recurrence: "every_n_weeks", everyWeeks: 3 }, true],
    ["every N weeks, emptied", { recurrence: "every_n_weeks", everyWeeks: 0 }, true],
    ["every N weeks, negative", { recurrence: "every_n_weeks", everyWeeks: -2 }, true],
    ["every N weeks, a fraction", { recurrence: "every_n_weeks", everyWeeks: 1.5 }, false],
    ["every N weeks, beyond whole numbers", { recurrence: "every_n_weeks", everyWeeks: 1e20 }, false],
    ["a fraction left in the box of another recurrence", { recurrence: "yearly", everyWeeks: 1.5 }, true],
  ])("%s", (_name, change, expected) => {
    expect(canAddEvent(form(change))).toBe(expected);
  });
});

describe("toggled", () => {
  it.each([
    [[2], 5, [2, 5]],
    [[2, 5], 2, [5]],
    [[2], 2, []],
    [[2, 4], -1, [2, 4, -1]],
    [[-1, 2], -1, [2]],
  ])("%o toggling %d gives %o", (list, value, expected) => {
    expect(toggled(list, value)).toEqual(expected);
  });
});

describe("eventSummary", () => {
  it.each([
    [event(), "none from 2026-03-03 · bold"],
    [event({ bold: false }), "none from 2026-03-03"],
    [event({ recurrence: "every_n_weeks", interval: 3, endDate: "2026-12-31" }), "every_n_weeks from 2026-03-03 through 2026-12-31 · bold"],
    [event({ recurrence: "weekly", ruleDetail: { weekdays: [1] }, bold: false, endDate: "2026-04-01" }), "weekly from 2026-03-03 through 2026-04-01"],
  ])("%o", (e, text) => {
    expect(eventSummary(e)).toBe(text);
  });
});

describe("deleteEvent", () => {
  it("removes the event and its removed dates, and leaves other events' dates", () => {
    const data = emptyDataset();
    data.events = [event({ id: 1 }), event({ id: 2, title: "Other" }), event({ id: 3 })];
    data.eventExceptions = [
      { eventId: 2, date: "2026-03-10" },
      { eventId: 1, date: "2026-03-17" },
      { eventId: 2, date: "2026-03-17" },
      { eventId: 2, date: "2026-03-24" },
      { eventId: 3, date: "2026-03-10" },
    ];
    deleteEvent(data, 2);
    expect(data.events.map((e) => e.id)).toEqual([1, 3]);
    expect(data.eventExceptions).toEqual([
      { eventId: 1, date: "2026-03-17" },
      { eventId: 3, date: "2026-03-10" },
    ]);
  });
});
