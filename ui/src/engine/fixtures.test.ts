// The shared datasets in testdata/: valid for the database, and built month by month the same way as a
// plain step-by-step reading of the day rules that scans every list for every date.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import {
  applyAlwaysWorks,
  applyOverride,
  assignmentApplies,
  buildMonth,
  compareLabels,
  comparePlainText,
  datesOfMonth,
  defaultSettings,
  emptyDataset,
  eventOccursOn,
  formatOpenLabel,
  inEffectiveRange,
  isActivePerson,
  removeFromAllSlots,
  scheduleLabel,
  sortIdsByScheduleLabel,
  weekdayOf,
  worksOnDate,
} from "./index";
import type { BuiltDay, BuiltMonth, Dataset, DayLine, ScheduleFlag, ShiftSlot, WorkingSlot } from "./index";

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

  it("is one dataset with every record's keys in declaration order and no undefined values", () => {
    expect(Object.keys(d)).toEqual(Object.keys(emptyDataset()));
    expect(Object.keys(d.settings)).toEqual(Object.keys(defaultSettings));
    expect(d.settings.wizardDone).toBe(true);
    for (const [list, keys] of Object.entries(RECORD_KEYS)) {
      for (const record of d[list as keyof Dataset] as object[]) expect(Object.keys(record)).toEqual(keys);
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

// ------------------------------------------------------------------ a plain reading of the day rules

function stableSortBy<T>(items: T[], key: (item: T) => string, compare: (a: string, b: string) => number): T[] {
  return items
    .map((item, index) => ({ item, index, key: key(item) }))
    .sort((a, b) => compare(a.key, b.key) || a.index - b.index)
    .map((entry) => entry.item);
}

function referenceMonth(d: Dataset, month: string): BuiltMonth {
  const people = new Map(d.people.map((p) => [p.id, p]));
  const shifts = new Map(d.shifts.map((s) => [s.id, s]));
  const rotations = new Map(d.rotations.map((r) => [r.id, r]));
  const types = new Map(d.timeOffTypes.map((t) => [t.id, t]));
  const mode = d.settings.showPeopleBy ?? "id";
  const label = (id: number) => scheduleLabel(people, id, mode);
  const active = d.shifts.filter((s) => s.active).sort((a, b) => a.printOrder - b.printOrder || a.id - b.id);

  const days = datesOfMonth(month).map((date): BuiltDay => {
    const weekday = weekdayOf(date);
    const flags: ScheduleFlag[] = [];
    const slots: WorkingSlot[] = active.map((shift) => ({ shift, placements: [] }));
    const applying = d.assignments.filter((a) => {
      const rotation = rotations.get(a.rotationId);
      return assignmentApplies(a, date, people, rotations, shifts) && rotation && worksOnDate(rotation.pattern, rotation.anchorDate, a.phase, date);
    });
    for (const a of stableSortBy(applying, (x) => label(x.personId), compareLabels)) {
      slots.find((s) => s.shift.id === a.shiftId)?.placements.push({ personId: a.personId, source: "rotation" });
    }
    const rules = d.weekdayRules.filter(
      (r) => r.weekday === weekday && inEffectiveRange(r.effectiveFrom, r.effectiveTo, date) && isActivePerson(people, r.personId),
    );
    for (const r of rules) if (r.kind === "always_off") removeFromAllSlots(slots, r.personId);
    const works = rules.filter((r) => r.kind === "always_works" && r.shiftId !== null);
    for (const r of stableSortBy(works, (x) => label(x.personId), compareLabels)) applyAlwaysWorks(slots, r, people, shifts, date, flags, mode);
    const dayOff = d.timeOff.filter((t) => isActivePerson(people, t.personId) && t.startDate <= date && date <= t.endDate);
    const off = new Set(dayOff.map((t) => t.personId));
    for (const o of d.overrides.filter((x) => x.date === date)) applyOverride(slots, o, people, shifts, date, flags, off, mode);
    for (const slot of slots) {
      for (const p of slot.placements) {
        if (off.has(p.personId) && (p.source === "override" || p.source === "fill")) {
          flags.push({ kind: "override_ignored", date, shiftId: slot.shift.id, personId: p.personId,
            message: `Override placing ${label(p.personId)} on ${slot.shift.code} was ignored because they are on time off` });
        }
      }
      slot.placements = slot.placements.filter((p) => !off.has(p.personId));
    }
    const shiftsOf = new Map<number, number[]>();
    for (const slot of slots) for (const p of slot.placements) {
      const list = shiftsOf.get(p.personId) ?? [];
      if (!list.includes(slot.shift.id)) list.push(slot.shift.id);
      shiftsOf.set(p.personId, list);
    }
    for (const [personId, list] of shiftsOf) {
      if (list.length > 1) flags.push({ kind: "double_booked", date, personId, shiftId: list[0], message: `${label(personId)} is booked on more than one shift this day` });
    }
    const built: ShiftSlot[] = [];
    const lines: DayLine[] = [];
    for (const { shift, placements } of slots) {
      const ids = sortIdsByScheduleLabel(placements.map((p) => p.personId), people, mode).filter((id, i, all) => all.indexOf(id) === i);
      if (ids.length === 0) {
        built.push({ date, shiftId: shift.id, personId: null, personIds: [], status: "open", source: null, prints: true });
        lines.push({ kind: "shift", text: formatOpenLabel(d.settings.openLabel, shift.code), bold: false, align: "left", shiftId: shift.id, personId: null, status: "open", source: null });
        flags.push({ kind: "open_slot", date, shiftId: shift.id, message: `${shift.code} is open` });
        continue;
      }
      const source = placements.find((p) => p.personId === ids[0])!.source;
      const status = ids.length === 1 ? "filled" : "conflict";
      built.push({ date, shiftId: shift.id, personId: ids[0], personIds: ids, status, source, prints: true });
      lines.push({ kind: "shift", text: `${label(ids[0])} ${shift.code}`, bold: false, align: "left", shiftId: shift.id, personId: ids[0], status, source });
      if (status === "conflict") {
        flags.push({ kind: "slot_conflict", date, shiftId: shift.id, personId: ids[0], otherPersonId: ids[1],
          message: `${ids.map(label).join(" and ")} are both placed on ${shift.code}. Printing ${label(ids[0])}.` });
      }
    }
    const typeLabel = (typeId: number) => types.get(typeId)?.printLabel ?? "";
    const offLines = dayOff
      .map((t, index) => ({ t, index }))
      .sort((a, b) => compareLabels(label(a.t.personId), label(b.t.personId)) || comparePlainText(typeLabel(a.t.typeId), typeLabel(b.t.typeId)) || a.index - b.index);
    for (const { t } of offLines) {
      lines.push({ kind: "timeoff", text: `${label(t.personId)} ${types.get(t.typeId)?.printLabel ?? "OFF"}`, bold: false, align: "right", personId: t.personId });
    }
    const occurring = d.events
      .map((e, index) => ({ e, index }))
      .filter(({ e }) => eventOccursOn(e, date, new Set(d.eventExceptions.filter((x) => x.eventId === e.id).map((x) => x.date))))
      .sort((a, b) => comparePlainText(a.e.startDate, b.e.startDate) || comparePlainText(a.e.title, b.e.title) || a.index - b.index);
    for (const { e } of occurring) lines.push({ kind: "event", text: e.title, bold: e.bold, align: "left" });
    return { date, weekday, lines, slots: built, flags };
  });

  return {
    month,
    days,
    flags: days.flatMap((day) => day.flags),
    gaps: days.flatMap((day) => day.slots.filter((s) => s.status === "open").map((s) => ({ date: s.date, shiftId: s.shiftId, shiftCode: shifts.get(s.shiftId)!.code }))),
    entries: days.flatMap((day) => day.slots.map((s) => ({ date: s.date, shiftId: s.shiftId, personId: s.personId, status: s.status, source: s.source ?? ("rotation" as const) }))),
  };
}
