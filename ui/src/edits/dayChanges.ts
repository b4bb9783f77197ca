// What each choice of the day editor writes into the dataset; every function changes the given copy in place.
import type { BuiltDay, Dataset, OverrideKind } from "../engine/types";
import { forReading } from "./editedCopy";
import { nextId } from "./records";

/** Values of a shift's list: the rules decide, the slot is left open, or "p:" + a person's id. */
export const AUTO_CHOICE = "auto";
export const OPEN_CHOICE = "open";
const PERSON_PREFIX = "p:";

export function personChoice(personId: number): string {
  return PERSON_PREFIX + personId;
}

/** The person's id in a value made by `personChoice`. */
export function personOfChoice(choice: string): number {
  return Number(choice.slice(PERSON_PREFIX.length));
}

/**
 * Sets who works a shift on the day: every override of the day and shift goes, then "open" adds a
 * "remove" override and a person adds a "fill" (the shown slot is open or missing) or a "replace".
 */
export function chooseForShift(data: Dataset, day: BuiltDay, shiftId: number, choice: string): void {
  const date = day.date;
  data.overrides = forReading(data.overrides).filter((override) => override.date !== date || override.shiftId !== shiftId);
  if (choice === AUTO_CHOICE) return;
  let personId: number | null = null;
  let kind: OverrideKind = "remove";
  if (choice !== OPEN_CHOICE) {
    personId = personOfChoice(choice);
    const slot = day.slots.find((candidate) => candidate.shiftId === shiftId);
    kind = !slot || slot.status === "open" ? "fill" : "replace";
  }
  data.overrides.push({ id: nextId(data.overrides), date, shiftId, personId, kind, note: null });
}

/** Deletes a whole time-off entry, every day of it. */
export function removeTimeOff(data: Dataset, timeOffId: number): void {
  data.timeOff = forReading(data.timeOff).filter((entry) => entry.id !== timeOffId);
}

/** Adds time off from the date through `through`; an empty or earlier "Through" gives the one day. */
export function addTimeOff(data: Dataset, date: string, personId: number, typeId: number, through: string): void {
  const endDate = through === "" || through < date ? date : through;
  data.timeOff.push({ id: nextId(forReading(data.timeOff)), personId, typeId, startDate: date, endDate, note: null });
}

/** Removes one occurrence of an event by an exception for the date, at most once. */
export function removeEventDate(data: Dataset, eventId: number, date: string): void {
  if (data.eventExceptions.some((exception) => exception.eventId === eventId && exception.date === date)) return;
  data.eventExceptions.push({ eventId, date });
}

/** Adds a bold event that happens on the date only. */
export function addOneTimeEvent(data: Dataset, date: string, title: string): void {
  data.events.push({
    id: nextId(data.events),
    title: title.trim(),
    bold: true,
    startDate: date,
    endDate: null,
    recurrence: "none",
    interval: null,
    ruleDetail: null,
  });
}
