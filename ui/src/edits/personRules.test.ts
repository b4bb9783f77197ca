import { describe, expect, it } from "vitest";
import { compareLabels, emptyDataset } from "../engine";
import { personLabel } from "./records";
import type { Dataset, Person } from "../engine/types";
import {
  newAssignment,
  newWeekdayRule,
  personActions,
  personToAdd,
  referencedPersonIds,
  rosterOrder,
  type AddPersonForm,
} from "./personRules";

const person = (id: number, badge: string, name: string | null = null): Person => ({
  id,
  badge,
  name,
  employment: "full",
  active: true,
  notes: null,
});

describe("personActions", () => {
  it.each([
    { active: true, referenced: false, labels: ["Deactivate", "Delete"] },
    { active: false, referenced: false, labels: ["Activate", "Delete"] },
    { active: true, referenced: true, labels: ["Deactivate"] },
    { active: false, referenced: true, labels: ["Activate"] },
  ])("active $active, referenced $referenced: $labels", ({ active, referenced, labels }) => {
    const actions = personActions(active, referenced);
    expect(actions.map((a) => a.label)).toEqual(labels);
    expect(actions.map((a) => a.id)).toEqual(referenced ? ["active"] : ["active", "delete"]);
  });
});

describe("referencedPersonIds", () => {
  it("collects the people named by assignments, weekday rules, time off and day overrides, and nothing else", () => {
    const d = emptyDataset();
    d.people = [1, 2, 3, 4, 5, 6].map((id) => person(id, String(id)));
    d.assignments = [
      { id: 1, personId: 1, rotationId: 1, shiftId: 1, phase: 0, crewLabel: null, effectiveFrom: "2026-01-01", effectiveTo: null },
    ];
    d.weekdayRules = [
      { id: 1, personId: 2, weekday: 1, kind: "always_off", shiftId: null, effectiveFrom: "", effectiveTo: null },
    ];
    d.timeOff = [{ id: 1, personId: 3, typeId: 1, startDate: "2026-02-01", endDate: "2026-02-02", note: null }];
    d.overrides = [
      { id: 1, date: "2026-02-01", shiftId: 1, personId: 4, kind: "fill", note: null },
      { id: 2, date: "2026-02-02", shiftId: 1, personId: null, kind: "remove", note: null },
    ];
    d.eventExceptions = [{ eventId: 6, date: "2026-02-01" }];
    expect([...referencedPersonIds(d)].sort()).toEqual([1, 2, 3, 4]);
  });
});

describe("personToAdd", () => {
  const roster = [person(3, "07", "Ann"), person(7, "~7", "Bo"), person(5, "Kx", null)];
  const form = (id: string, name: string, employment: "full" | "part" = "full"): AddPersonForm => ({ id, name, employment });

  it.each([
    { what: "by id, ID and no name", by: "id", form: form("12", ""), badge: "12", name: null },
    { what: "by id, blanks around the ID are trimmed", by: "id", form: form("  12 ", "  Cy "), badge: "12", name: "Cy" },
    { what: "by name, name and no ID gets the placeholder badge", by: "name", form: form("", "Cy"), badge: "~8", name: "Cy" },
    { what: "an existing ID in another case", by: "id", form: form("kx", ""), badge: "kx", name: null },
    { what: "another setting requires neither field", by: "badge", form: form(" ", ""), badge: "~8", name: null },
  ])("adds: $what", ({ by, form: typed, badge, name }) => {
    expect(personToAdd(roster, by, typed)).toEqual({ id: 8, badge, name, employment: "full", active: true, notes: null });
  });

  it("keeps the chosen employment", () => {
    expect(personToAdd([], "id", form("1", "", "part"))).toMatchObject({ id: 1, employment: "part" });
  });

  it.each([
    { what: "by id without an ID", by: "id", form: form("  ", "Cy") },
    { what: "by name without a name", by: "name", form: form("12", " ") },
    { what: "an ID equal to a shown ID", by: "id", form: form("Kx", "") },
    { what: "an ID equal to a shown ID after trimming", by: "name", form: form(" 07 ", "Cy") },
    { what: "a typed placeholder that another person stores", by: "id", form: form("~7", "") },
  ])("refuses: $what", ({ by, form: typed }) => {
    expect(personToAdd(roster, by, typed)).toBeNull();
  });

  it("never matches a placeholder badge against an empty ID", () => {
    expect(personToAdd([person(1, "~1")], "name", form("", "Cy"))).toMatchObject({ id: 2, badge: "~2" });
  });
});

describe("rosterOrder", () => {
  const people = [person(1, "10", "Zed"), person(2, "2", "amy"), person(3, "~3", "Bea"), person(4, "2", "Al"), person(5, "~5")];

  it.each([
    { by: "id", ids: [5, 2, 4, 1, 3] },
    { by: "name", ids: [5, 4, 2, 3, 1] },
  ])("by $by: the em dash of a person without label first, equal labels in dataset order", ({ by, ids }) => {
    expect(rosterOrder(people, by).map((p) => p.id)).toEqual(ids);
  });

  it("gives the order of a full sort while a name is typed letter by letter, and after the list changes", () => {
    const fullSort = (list: Person[]) => list.map((p, i) => ({ p, i })).sort((a, b) => compareLabels(personLabel(a.p, "name"), personLabel(b.p, "name")) || a.i - b.i).map(({ p }) => p.id);
    const many = Array.from({ length: 60 }, (_, i) => person(i + 1, String(i + 1), ["Ann", "Bo", "ann", "Cy 2", "Cy 10"][i % 5] + (i % 7)));
    let list = many;
    for (const typed of ["B", "Bo", "Bo3", "Ann", "", "Zz", "Cy 2"]) {
      list = list.map((p) => (p.id === 30 ? { ...p, name: typed } : p));
      expect(rosterOrder(list, "name").map((p) => p.id), typed).toEqual(fullSort(list));
    }
    const other = many.slice(0, 20).map((p) => ({ ...p, name: `x${p.name}` }));
    expect(rosterOrder(other, "name").map((p) => p.id)).toEqual(fullSort(other));
  });
});

describe("records the editor adds", () => {
  const withLists = (edit: (d: Dataset) => void) => {
    const d = emptyDataset();
    edit(d);
    return d;
  };

  it("an assignment on the first rotation and first shift, active or not, from the first of this year", () => {
    const d = withLists((d) => {
      d.shifts = [
        { id: 4, code: "N", label: null, startTime: null, endTime: null, printOrder: 2, active: false },
        { id: 2, code: "D", label: null, startTime: null, endTime: null, printOrder: 1, active: true },
      ];
      d.rotations = [
        { id: 6, name: "B", cycleLengthDays: 1, pattern: "1", anchorDate: "2026-01-01" },
        { id: 3, name: "A", cycleLengthDays: 1, pattern: "1", anchorDate: "2026-01-01" },
      ];
      d.assignments = [{ id: 5, personId: 9, rotationId: 3, shiftId: 2, phase: 0, crewLabel: null, effectiveFrom: "2026-01-01", effectiveTo: null }];
    });
    expect(newAssignment(d, 1, "2031-08-20")).toEqual({
      id: 6,
      personId: 1,
      rotationId: 6,
      shiftId: 4,
      phase: 0,
      crewLabel: "Y",
      effectiveFrom: "2031-01-01",
      effectiveTo: null,
    });
  });

  it.each([
    { what: "no rotation", edit: (d: Dataset) => (d.shifts = [{ id: 1, code: "D", label: null, startTime: null, endTime: null, printOrder: 1, active: true }]) },
    { what: "no shift", edit: (d: Dataset) => (d.rotations = [{ id: 1, name: "A", cycleLengthDays: 1, pattern: "1", anchorDate: "2026-01-01" }]) },
  ])("no assignment with $what", ({ edit }) => {
    expect(newAssignment(withLists(edit), 1, "2026-05-05")).toBeNull();
  });

  it.each([
    { what: "the first shift", shifts: [{ id: 4, code: "N", label: null, startTime: null, endTime: null, printOrder: 2, active: false }], shiftId: 4 },
    { what: "no shift", shifts: [], shiftId: null },
  ])("a weekday rule off on Wednesdays with $what", ({ shifts, shiftId }) => {
    const d = withLists((d) => {
      d.shifts = shifts;
      d.weekdayRules = [{ id: 2, personId: 5, weekday: 0, kind: "always_works", shiftId: null, effectiveFrom: "", effectiveTo: null }];
    });
    expect(newWeekdayRule(d, 1, "2027-12-31")).toEqual({
      id: 3,
      personId: 1,
      weekday: 3,
      kind: "always_off",
      shiftId,
      effectiveFrom: "2027-01-01",
      effectiveTo: null,
    });
  });
});
