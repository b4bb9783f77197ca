import { describe, expect, it } from "vitest";
import { buildMonth, dayLineTexts, emptyDataset, isMonthChanged, makeSavedMonth, monthProjection } from "./index";
import type { BuiltDay, BuiltMonth, Dataset } from "./index";

function dataset(): Dataset {
  const data = emptyDataset();
  data.people = [{ id: 1, badge: "7", name: "Ann", employment: "full", active: true, notes: null }];
  data.shifts = [{ id: 1, code: "D", label: null, startTime: null, endTime: null, printOrder: 1, active: true }];
  data.rotations = [{ id: 1, name: "Every day", cycleLengthDays: 1, pattern: "1", anchorDate: "2024-01-01" }];
  data.assignments = [
    { id: 1, personId: 1, rotationId: 1, shiftId: 1, phase: 0, crewLabel: null, effectiveFrom: "2024-01-01", effectiveTo: null },
  ];
  data.events = [
    { id: 1, title: "Fair", bold: true, startDate: "2024-05-03", endDate: null, recurrence: "none", interval: null, ruleDetail: null },
  ];
  return data;
}

const saved = (built: BuiltMonth) => makeSavedMonth(built.month, built, new Date(Date.UTC(2024, 4, 3, 14, 7, 9, 120)));

describe("projection", () => {
  it("wraps bold lines in two asterisks and keeps line order", () => {
    const day = { lines: [{ kind: "event", text: "Fair", bold: true, align: "left" }] } as unknown as BuiltDay;
    expect(dayLineTexts(day)).toEqual(["**Fair**"]);
    const built = buildMonth(dataset(), "2024-05");
    expect(dayLineTexts(built.days[2])).toEqual(["7 D", "**Fair**"]);
    const projection = monthProjection(built);
    expect(projection.month).toBe("2024-05");
    expect(Object.keys(projection.days)).toEqual(built.days.map((d) => d.date));
    expect(JSON.stringify(projection).startsWith('{"month":"2024-05","days":{"2024-05-01":["7 D"]')).toBe(true);
  });

  it("reads a saved build without days or lines as empty", () => {
    expect(monthProjection({ month: "2024-05" } as BuiltMonth)).toEqual({ month: "2024-05", days: {} });
    expect(dayLineTexts({ date: "2024-05-01" } as BuiltDay)).toEqual([]);
  });
});

describe("makeSavedMonth", () => {
  it("stamps the build time in UTC with milliseconds and freezes it", () => {
    const built = buildMonth(dataset(), "2024-05");
    const copy = saved(built);
    expect(Object.keys(copy)).toEqual(["month", "builtAt", "frozen", "built"]);
    expect(copy).toEqual({ month: "2024-05", builtAt: "2024-05-03T14:07:09.120Z", frozen: true, built });
    expect(copy.built).toBe(built);
  });
});

describe("isMonthChanged", () => {
  const base = buildMonth(dataset(), "2024-05");

  it.each<[string, (data: Dataset) => void, string, boolean]>([
    ["nothing changed", () => {}, "2024-05", false],
    ["an event no longer bold", (d) => (d.events[0].bold = false), "2024-05", true],
    ["an event renamed", (d) => (d.events[0].title = "Fete"), "2024-05", true],
    ["a person relabelled", (d) => (d.people[0].badge = "8"), "2024-05", true],
    ["another month", () => {}, "2024-06", true],
    ["a flag-only change (open label unused)", (d) => (d.settings.openLabel = "Gap {shift}"), "2024-05", false],
    ["a source-only change", (d) => d.weekdayRules.push({ id: 1, personId: 1, weekday: 3, kind: "always_works", shiftId: 1, effectiveFrom: "2024-01-01", effectiveTo: null }), "2024-05", false],
    ["an open label shown", (d) => (d.assignments = []), "2024-05", true],
  ])("%s: changed %s", (_name, change, month, changed) => {
    const data = dataset();
    change(data);
    const live = buildMonth(data, month);
    expect(isMonthChanged(saved(base), live)).toBe(changed);
  });

  it("ignores alignment, statuses, flags, gaps and entries", () => {
    const live = structuredClone(base);
    live.days[0].lines[0] = { ...live.days[0].lines[0], align: "right" } as never;
    live.days[0].slots = [];
    live.flags = [];
    live.gaps = [{ date: "2024-05-01", shiftId: 1, shiftCode: "D" }];
    live.entries = [];
    expect(isMonthChanged(saved(base), live)).toBe(false);
  });

  it("notices a line moved to another position", () => {
    const live = structuredClone(base);
    live.days[2].lines.reverse();
    expect(isMonthChanged(saved(base), live)).toBe(true);
  });

  it("is false without a saved copy or a live build", () => {
    expect(isMonthChanged(undefined, base)).toBe(false);
    expect(isMonthChanged(null, base)).toBe(false);
    expect(isMonthChanged(saved(base), null)).toBe(false);
  });
});
