// The shared datasets in testdata/: valid for the database, and built month by month exactly as the
// plain step-by-step reading of the day rules in reference.testkit.ts builds them.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { buildMonth, datesOfMonth, defaultSettings, emptyDataset } from "./index";
import type { Dataset } from "./index";
import { referenceMonth } from "./reference.testkit";

const FIXTURES = ["small", "medium", "large"] as const;
const testdata = (file: string) => fileURLToPath(new URL(`../../../testdata/${file}`, import.meta.url));
const load = (name: string): Dataset => JSON.parse(readFileSync(testdata(`${name}.json`), "utf8"));
const data = Object.fromEntries(FIXTURES.map((name) => [name, load(name)])) as Record<(typeof FIXTURES)[number], Dataset>;
const MONTHS_2026 = Array.from({ length: 12 }, (_, i) => `2026-${String(i + 1).padStart(2, "0")}`);

const RECORD_KEYS: Record<string, string[]> = {
  people: ["id", "badge", "name", "employment", "active", "notes"],
  shifts: ["id", "code", "label", "startTime", "endTime", "printOrder", "active"],
  rotations: ["id", "name", "cycleLengthDays", "pattern", "anchorDate"],
  assignments: ["id", "personId", "rotationId", "shiftId", "phase", "crewLabel", "effectiveFrom", "effectiveTo"],
  weekdayRules: ["id", "personId", "weekday", "kind", "shiftId", "effectiveFrom", "effectiveTo"],
  timeOffTypes: ["id", "code", "printLabel"],
  timeOff: ["id", "personId", "typeId", "startDate", "endDate", "note"],
  events: ["id", "title", "bold", "startDate", "endDate", "recurrence", "interval", "ruleDetail"],
  eventExceptions: ["eventId", "date"],
  overrides: ["id", "date", "shiftId", "personId", "kind", "note"],
};

describe.each(FIXTURES)("the %s fixture", (name) => {
  const d = data[name];
  const unique = (values: unknown[]) => new Set(values).size === values.length;
  const ids = (list: { id: number }[]) => new Set(list.map((r) => r.id));

  it("is one dataset with every record's keys in declaration order and whole numbers only", () => {
    expect(Object.keys(d)).toEqual(Object.keys(emptyDataset()));
    expect(Object.keys(d.settings)).toEqual(Object.keys(defaultSettings));
    expect(d.settings.wizardDone).toBe(true);
    for (const [list, keys] of Object.entries(RECORD_KEYS)) {
      for (const record of d[list as keyof Dataset] as object[]) {
        expect(Object.keys(record)).toEqual(keys);
        const numbers = Object.values(record).filter((value) => typeof value === "number");
        expect(numbers.every(Number.isSafeInteger), list).toBe(true);
      }
    }
  });

  it("keeps the database's rules: unique keys, listed values, integers and live references", () => {
    for (const list of Object.keys(RECORD_KEYS).filter((k) => k !== "eventExceptions")) {
      const records = d[list as keyof Dataset] as { id: number }[];
      expect(unique(records.map((r) => r.id)), list).toBe(true);
    }
    expect(unique(d.people.map((p) => p.badge))).toBe(true);
    expect(unique(d.shifts.map((s) => s.code))).toBe(true);
    expect(unique(d.timeOffTypes.map((t) => t.code))).toBe(true);
    expect(unique(d.overrides.map((o) => `${o.date}|${o.shiftId}`))).toBe(true);
    expect(unique(d.eventExceptions.map((e) => `${e.eventId}|${e.date}`))).toBe(true);
    const people = ids(d.people);
    const shifts = ids(d.shifts);
    const rotations = ids(d.rotations);
    for (const p of d.people) expect(["full", "part"]).toContain(p.employment);
    for (const a of d.assignments) {
      expect([people.has(a.personId), rotations.has(a.rotationId), shifts.has(a.shiftId), Number.isInteger(a.phase)]).toEqual([true, true, true, true]);
    }
    for (const r of d.weekdayRules) {
      expect(people.has(r.personId)).toBe(true);
      expect([0, 1, 2, 3, 4, 5, 6]).toContain(r.weekday);
      expect(["always_works", "always_off"]).toContain(r.kind);
      if (r.shiftId !== null) expect(shifts.has(r.shiftId)).toBe(true);
    }
    for (const t of d.timeOff) expect([people.has(t.personId), ids(d.timeOffTypes).has(t.typeId), t.startDate <= t.endDate]).toEqual([true, true, true]);
    for (const e of d.events) {
      expect(["none", "weekly", "every_n_weeks", "monthly_date", "monthly_nth_weekday", "yearly"]).toContain(e.recurrence);
      expect(e.interval === null || Number.isInteger(e.interval)).toBe(true);
    }
    for (const x of d.eventExceptions) expect(ids(d.events).has(x.eventId)).toBe(true);
    for (const o of d.overrides) {
      expect(["replace", "fill", "remove"]).toContain(o.kind);
      expect(shifts.has(o.shiftId)).toBe(true);
      expect(o.personId === null ? o.kind === "remove" : people.has(o.personId)).toBe(true);
    }
    for (const r of d.rotations) expect(r.cycleLengthDays).toBe(r.pattern.length);
  });

  it.each(MONTHS_2026)("builds %s with one slot per active shift and the month's lists made of its days", (month) => {
    const built = buildMonth(d, month);
    const active = d.shifts.filter((s) => s.active).length;
    expect(built.days.map((day) => day.date)).toEqual(datesOfMonth(month));
    for (const day of built.days) {
      expect(day.slots).toHaveLength(active);
      expect(day.lines.slice(0, active).map((l) => (l as { shiftId: number }).shiftId)).toEqual(day.slots.map((s) => s.shiftId));
      expect(day.lines.slice(active).every((l) => l.kind !== "shift")).toBe(true);
    }
    expect(built.flags).toEqual(built.days.flatMap((day) => day.flags));
    expect(built.entries).toHaveLength(built.days.length * active);
    expect(built.gaps).toHaveLength(built.days.flatMap((day) => day.slots).filter((s) => s.status === "open").length);
    expect(built).toEqual(referenceMonth(d, month));
  });
});

it("the committed fixtures are exactly what the generator writes", () => {
  const out = mkdtempSync(join(tmpdir(), "dovanta-fixtures-"));
  try {
    execFileSync(process.execPath, [testdata("generate.mjs"), out]);
    for (const name of FIXTURES) expect(readFileSync(join(out, `${name}.json`), "utf8") === readFileSync(testdata(`${name}.json`), "utf8"), name).toBe(true);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

it("the large fixture raises every flag kind and prints every line kind over the year", () => {
  const flagKinds = new Set<string>();
  const lineKinds = new Set<string>();
  for (const month of MONTHS_2026) {
    const built = buildMonth(data.large, month);
    for (const flag of built.flags) flagKinds.add(flag.kind);
    for (const day of built.days) for (const line of day.lines) lineKinds.add(line.kind + (line.bold ? " bold" : ""));
  }
  expect([...flagKinds].sort()).toEqual(["displaced", "double_booked", "fill_not_needed", "open_slot", "override_ignored", "slot_conflict"]);
  expect([...lineKinds].sort()).toEqual(["event", "event bold", "shift", "timeoff"]);
});
