// Many small seeded datasets full of what the builder must survive (references that lead nowhere, equal
// labels, inactive records, odd rule details, repeated overrides): the builder's per-month indexes must give
// exactly what the plain reading of the day rules gives, and never throw.
import { describe, expect, it } from "vitest";
import { buildMonth, buildMonthAfter } from "./index";
import type { Dataset, DayOverride, OverrideKind, Recurrence, WeekdayRuleKind } from "./index";
import { referenceMonth } from "./reference.testkit";
import { assignment, dataset, event, override, person, rotation, rule, shift, timeOff } from "./testkit";

function seeded(seed: number) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1));
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  const times = <T,>(lo: number, hi: number, make: (i: number) => T): T[] => Array.from({ length: int(lo, hi) }, (_, i) => make(i));
  return { next, int, pick, times };
}

const MONTHS = ["2024-02", "2024-03"];

function randomDataset(seed: number): Dataset {
  const r = seeded(seed);
  const date = () => `2024-0${r.int(1, 4)}-${String(r.int(1, 30)).padStart(2, "0")}`;
  const maybeDate = () => (r.next() < 0.6 ? null : r.pick([date(), ""]));
  const personId = () => r.int(1, 9);
  const shiftId = () => r.int(1, 5);
  const people = r.times(0, 8, (i) =>
    person(i + 1, r.pick(["1", "01", "10", "9", "A", "a", "Á", " B ", `~${i + 1}`, `~${i + 1}`, "C2"]), {
      name: r.pick([null, "Ann", "ann", "Bob", " ", "Zoë", "10"]),
      active: r.next() < 0.85,
    }),
  );
  return dataset({
    people,
    shifts: r.times(0, 4, (i) => shift(i + 1, r.pick(["D", "E", "N", "B2"]) + i, { printOrder: r.int(0, 3), active: r.next() < 0.8 })),
    rotations: r.times(0, 3, (i) =>
      rotation(i + 1, r.pick(["1", "10", "", "1101", "0111110", "10001100111001", "x1"]), r.pick(["2024-01-01", "2023-12-28", "2024-03-15"])),
    ),
    assignments: r.times(0, 10, (i) =>
      assignment(i + 1, personId(), shiftId(), {
        rotationId: r.int(1, 4),
        phase: r.int(-30, 30),
        effectiveFrom: r.pick(["2000-01-01", "2024-02-10", "2024-03-20", ""]),
        effectiveTo: maybeDate(),
      }),
    ),
    weekdayRules: r.times(0, 8, (i) =>
      rule(i + 1, personId(), r.pick([0, 1, 2, 3, 4, 5, 6, 9]), r.pick<WeekdayRuleKind>(["always_works", "always_off", "sometimes" as WeekdayRuleKind]), r.pick([null, shiftId()]), {
        effectiveFrom: r.pick(["2000-01-01", "2024-02-15"]),
        effectiveTo: maybeDate(),
      }),
    ),
    timeOffTypes: [
      { id: 1, code: "VAC", printLabel: "VAC" },
      { id: 2, code: "SICK", printLabel: "sick" },
      { id: 3, code: "T", printLabel: "10 Training" },
    ],
    timeOff: r.times(0, 8, (i) => {
      const start = date();
      return timeOff(i + 1, personId(), r.int(1, 4), start, r.next() < 0.2 ? date() : start.slice(0, 8) + String(Math.min(30, Number(start.slice(8)) + r.int(0, 6))).padStart(2, "0"));
    }),
    events: r.times(0, 6, (i) =>
      event(i + 1, r.pick(["Fair", "fair", "Audit", "10 Drill", "9 Drill"]), r.pick([date(), "2023-11-30", "2024-02-29"]), {
        bold: r.next() < 0.3,
        endDate: maybeDate(),
        recurrence: r.pick<Recurrence>(["none", "weekly", "every_n_weeks", "monthly_date", "monthly_nth_weekday", "yearly", "daily" as Recurrence]),
        interval: r.pick([null, 0, 1, 2, -1]),
        ruleDetail: r.pick([null, {}, [], "x", { weekdays: [r.int(0, 6), r.int(0, 6)] }, { weekdays: [] }, { nth: [r.pick([1, 2, 3, 4, 5, -1])], weekday: r.int(0, 6) }, { nth: [-1], weekday: null }]),
      }),
    ),
    eventExceptions: r.times(0, 4, () => ({ eventId: r.int(1, 7), date: date() })),
    overrides: r.times(0, 10, (i) =>
      override(i + 1, date(), shiftId(), r.pick([null, personId(), 42]), r.pick<OverrideKind>(["replace", "fill", "remove", "swap" as OverrideKind])),
    ),
    settings: {
      showPeopleBy: r.pick(["id", "name", "Name", null as unknown as string]),
      openLabel: r.pick(["Open {shift}", "{shift}{shift}", "", "—"]),
    } as Dataset["settings"],
  });
}

describe("the builder's indexes", () => {
  it.each(Array.from({ length: 300 }, (_, i) => i + 1))("build dataset %i exactly as the plain reading does", (seed) => {
    const data = randomDataset(seed);
    for (const month of MONTHS) expect(buildMonth(data, month)).toEqual(referenceMonth(data, month));
  });
});

describe("builds one after another", () => {
  // Each step edits the dataset left by the one before; every build must show every edit so far,
  // whatever the builder remembers of the builds before it.
  const start = () =>
    dataset({
      people: [person(1, "B"), person(2, "A", { name: "Zoë" }), person(3, "C", { name: "Ann" }), person(4, "10", { name: "ann" })],
      shifts: [shift(1, "D"), shift(2, "N", { printOrder: 1 })],
      assignments: [assignment(1, 1, 1), assignment(2, 2, 1), assignment(3, 3, 2), assignment(4, 4, 2)],
      timeOff: [timeOff(1, 3, 1, "2024-03-04", "2024-03-06")],
      timeOffTypes: [{ id: 1, code: "VAC", printLabel: "VAC" }],
      events: [event(1, "Fair", "2024-03-02")],
      overrides: [override(1, "2024-03-09", 1, 4, "fill")],
    });
  const steps: [string, (d: Dataset) => void][] = [
    ["a badge that moves its person to the front", (d) => void (d.people[0].badge = "0")],
    ["people shown by name", (d) => void (d.settings.showPeopleBy = "name")],
    ["a name that ties with another", (d) => void (d.people[2].name = "ann")],
    ["a name that breaks the tie again", (d) => void (d.people[3].name = "Bea")],
    ["a shift's code", (d) => void (d.shifts[0].code = "E")],
    ["the open label", (d) => void (d.settings.openLabel = "Free {shift}")],
    ["a new person with an existing label", (d) => {
      d.people.push(person(5, "X", { name: "Zoë" }));
      d.assignments.push(assignment(5, 5, 1));
    }],
    ["a person taken out", (d) => void d.people.splice(1, 1)],
    ["people shown by badge again", (d) => void (d.settings.showPeopleBy = "id")],
    ["every label changed", (d) => d.people.forEach((p, i) => (p.badge = `N${20 - i}`))],
    ["an event's title", (d) => void (d.events[0].title = "Audit")],
  ];

  it.each([
    ["changed in place", (d: Dataset) => d],
    ["changed on a copy", (d: Dataset) => structuredClone(d)],
  ])("shows every edit in the next build when %s", (_, next) => {
    let data = start();
    for (const [what, edit] of steps) {
      data = next(data);
      edit(data);
      for (const month of MONTHS) expect(buildMonth(data, month), what).toEqual(referenceMonth(data, month));
    }
  });
});

describe("a build after day changes", () => {
  // Day changes edited as the page edits them: a new list, new records for the changed ones, every
  // other list and record shared with the dataset before. Each edit gives the new list and the dates it touches.
  type Edit = (list: DayOverride[]) => [DayOverride[], string[]];
  const edits: [string, Edit][] = [
    ["a day change added", (list) => [[...list, override(99, "2024-02-14", 1, 2, "replace")], ["2024-02-14"]]],
    ["a day change replaced", (list) => [list.map((o, i) => (i === 0 ? { ...o, personId: 7 } : o)), list.slice(0, 1).map((o) => o.date)]],
    ["a day change taken out", (list) => [list.slice(1), list.slice(0, 1).map((o) => o.date)]],
    ["two day changes swapped in order", (list) => (list.length < 2 ? [list, []] : [[list[1], list[0], ...list.slice(2)], [list[0].date, list[1].date]])],
    ["a day change moved to another date", (list) => [list.map((o, i) => (i === 0 ? { ...o, date: "2024-02-03" } : o)), [...list.slice(0, 1).map((o) => o.date), "2024-02-03"]]],
  ];

  it.each(Array.from({ length: 60 }, (_, i) => i + 1))("builds dataset %i as a full build does and keeps the untouched days", (seed) => {
    const before = randomDataset(seed);
    for (const month of MONTHS) {
      const first = buildMonthAfter(null, before, month);
      for (const [what, edit] of edits) {
        const [overrides, touched] = edit(before.overrides);
        const after = { ...before, overrides };
        const next = buildMonthAfter(first, after, month);
        expect(next.built, what).toEqual(referenceMonth(after, month));
        next.built.days.forEach((day, i) => {
          if (!touched.includes(day.date)) expect(day, `${what}: ${day.date}`).toBe(first.built.days[i]);
        });
      }
    }
  });

  it("builds everything again where more than the day changes differ", () => {
    const before = randomDataset(7);
    const first = buildMonthAfter(null, before, "2024-02");
    const cases: [string, Dataset][] = [
      ["a person renamed", { ...before, people: before.people.map((p, i) => (i === 0 ? { ...p, name: "Quinn" } : p)) }],
      ["people shown another way", { ...before, settings: { ...before.settings, showPeopleBy: before.settings.showPeopleBy === "name" ? "id" : "name" } }],
      ["the open label", { ...before, settings: { ...before.settings, openLabel: "Gap {shift}" } }],
      ["time off added", { ...before, timeOff: [...before.timeOff, timeOff(50, 1, 1, "2024-02-01", "2024-02-29")] }],
    ];
    for (const [what, after] of cases) {
      expect(buildMonthAfter(first, after, "2024-02").built, what).toEqual(referenceMonth(after, "2024-02"));
    }
    // Another month is built afresh.
    expect(buildMonthAfter(first, before, "2024-03").built).toEqual(referenceMonth(before, "2024-03"));
  });
});
