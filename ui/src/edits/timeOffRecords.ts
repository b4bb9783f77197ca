// The records that the Time off screen writes, and the order of its entry table.
import type { TimeOff, TimeOffType } from "../engine/types";
import { nextId } from "./records";

export interface TimeOffForm {
  personId: number | null;
  typeId: number | null;
  start: string;
  end: string;
  note: string;
}

/** Add needs a person and both dates; a type may be left unchosen. */
export function canAddTimeOff(form: TimeOffForm): boolean {
  return form.personId !== null && form.start !== "" && form.end !== "";
}

/** The entry Add appends: reversed dates swapped (compared as texts), a blank note stored as null, no type as 0. */
export function newTimeOff(entries: readonly TimeOff[], form: TimeOffForm & { personId: number }): TimeOff {
  const [startDate, endDate] = form.end < form.start ? [form.end, form.start] : [form.start, form.end];
  const note = form.note.trim();
  return {
    id: nextId(entries),
    personId: form.personId,
    typeId: form.typeId ?? 0,
    startDate,
    endDate,
    note: note === "" ? null : note,
  };
}

/** The type Add type appends, or null when the trimmed code is empty or already taken (case-sensitive). */
export function newTimeOffType(types: readonly TimeOffType[], codeText: string, labelText: string): TimeOffType | null {
  const code = codeText.trim();
  if (code === "" || types.some((type) => type.code === code)) return null;
  const printLabel = labelText.trim();
  return { id: nextId(types), code, printLabel: printLabel === "" ? code : printLabel };
}

/** Entries by start date, latest first; entries with the same start keep their dataset order. */
export function entriesLatestFirst(entries: readonly TimeOff[]): TimeOff[] {
  return [...entries].sort((a, b) => (a.startDate === b.startDate ? 0 : a.startDate < b.startDate ? 1 : -1));
}

/** The Dates cell: start – end, then · and the note when there is one. */
export function datesText(entry: TimeOff): string {
  const range = `${entry.startDate} \u2013 ${entry.endDate}`;
  return entry.note ? `${range} \u00b7 ${entry.note}` : range;
}
