// The roster's rules: who may be added, how the roster is ordered, who is referenced, and the records the editor adds.
import { compareLabels, createTextRanker } from "../engine";
import type { Assignment, Dataset, Employment, Person, WeekdayRule } from "../engine/types";
import { badgeShown, badgeStored, nextId, personLabel } from "./records";

export interface PersonAction {
  id: "active" | "delete";
  label: string;
}

/** The editor's buttons: the active-state flip, and Delete only for a person nothing names. */
export function personActions(active: boolean, referenced: boolean): PersonAction[] {
  const actions: PersonAction[] = [{ id: "active", label: active ? "Deactivate" : "Activate" }];
  if (!referenced) actions.push({ id: "delete", label: "Delete" });
  return actions;
}

/** Ids of the people named by an assignment, a weekday rule, a time-off entry or a day override. */
export function referencedPersonIds(data: Dataset): Set<number> {
  const ids = new Set<number>();
  for (const a of data.assignments) ids.add(a.personId);
  for (const r of data.weekdayRules) ids.add(r.personId);
  for (const t of data.timeOff) ids.add(t.personId);
  for (const o of data.overrides) if (o.personId !== null) ids.add(o.personId);
  return ids;
}

export interface AddPersonForm {
  id: string;
  name: string;
  employment: Employment;
}

/**
 * The person the add form makes, or null when it may not be added: the field that the setting requires is blank,
 * or the ID is already a shown ID. A badge that is already stored is refused too, as the store keeps badges
 * unique and would refuse every later save of the dataset.
 */
export function personToAdd(people: readonly Person[], showPeopleBy: string, form: AddPersonForm): Person | null {
  const id = form.id.trim();
  const name = form.name.trim();
  if (showPeopleBy === "id" && id === "") return null;
  if (showPeopleBy === "name" && name === "") return null;
  if (id !== "" && people.some((p) => badgeShown(p.badge) === id)) return null;
  const newId = nextId(people);
  const badge = badgeStored(newId, id);
  if (people.some((p) => p.badge === badge)) return null;
  return { id: newId, badge, name: name === "" ? null : name, employment: form.employment, active: true, notes: null };
}

/** Ranks of roster labels, kept from call to call: a name typed changes one label, which is put into the last order without sorting everyone again. */
const rankRosterLabels = createTextRanker(compareLabels);

/** Everyone, ordered by their label under the setting; equal labels keep their dataset order. */
export function rosterOrder(people: readonly Person[], showPeopleBy: string): Person[] {
  const labelled = people.map((person) => ({ person, label: personLabel(person, showPeopleBy) }));
  const ranks = rankRosterLabels(labelled.map((entry) => entry.label));
  return labelled.sort((a, b) => ranks.get(a.label)! - ranks.get(b.label)!).map((entry) => entry.person);
}

/** Whether another person already stores this badge, which the store would refuse. */
export function badgeTakenByOther(people: readonly Person[], personId: number, badge: string): boolean {
  return people.some((p) => p.id !== personId && p.badge === badge);
}

const firstOfYear = (today: string) => `${today.slice(0, 4)}-01-01`;

/** The assignment "Add assignment" appends, or null while the dataset has no rotation or no shift. */
export function newAssignment(data: Dataset, personId: number, today: string): Assignment | null {
  if (data.rotations.length === 0 || data.shifts.length === 0) return null;
  return {
    id: nextId(data.assignments),
    personId,
    rotationId: data.rotations[0].id,
    shiftId: data.shifts[0].id,
    phase: 0,
    crewLabel: "Y",
    effectiveFrom: firstOfYear(today),
    effectiveTo: null,
  };
}

/** The rule "Add weekday rule" appends: always off on Wednesdays from the first of this year. */
export function newWeekdayRule(data: Dataset, personId: number, today: string): WeekdayRule {
  return {
    id: nextId(data.weekdayRules),
    personId,
    weekday: 3,
    kind: "always_off",
    shiftId: data.shifts.length > 0 ? data.shifts[0].id : null,
    effectiveFrom: firstOfYear(today),
    effectiveTo: null,
  };
}
