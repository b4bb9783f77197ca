// What the day editor lists and how it words each entry.
import { eventOccursOn, weekdayNames } from "../../engine";
import type { BuiltDay, Dataset, DayOverride, ScheduleEvent, Shift, TimeOff } from "../../engine/types";
import { AUTO_CHOICE, OPEN_CHOICE, personChoice } from "../../edits/dayChanges";
import { personLabel } from "../../edits/records";

/** "Tuesday 2026-03-10". */
export function dayHeading(day: BuiltDay): string {
  return `${weekdayNames[day.weekday]} ${day.date}`;
}

/** The active shifts by `printOrder`; equal orders keep the dataset's order. */
export function editorShifts(shifts: readonly Shift[]): Shift[] {
  return shifts.filter((shift) => shift.active).sort((a, b) => a.printOrder - b.printOrder);
}

/** "D — now Ann D (edited)": the code, who the day shows on the shift, and where that came from. */
export function shiftListLabel(shift: Shift, day: BuiltDay): string {
  const line = day.lines.find((candidate) => candidate.kind === "shift" && candidate.shiftId === shift.id);
  if (!line || line.kind !== "shift") return `${shift.code} — not scheduled`;
  let label = `${shift.code} — now ${line.text}`;
  if (line.source === "weekday_rule") label += " (weekday rule)";
  else if (line.source === "fill" || line.source === "override") label += " (edited)";
  return label;
}

/** The list value that the day's override of the shift stands for; "auto" without one. */
export function shiftListValue(overrides: readonly DayOverride[], date: string, shiftId: number): string {
  const override = overrides.find((candidate) => candidate.date === date && candidate.shiftId === shiftId);
  if (!override) return AUTO_CHOICE;
  if (override.kind === "remove" || override.personId === null || override.personId === undefined) return OPEN_CHOICE;
  return personChoice(override.personId);
}

/** The time-off entries that cover the date, in dataset order. */
export function timeOffOfDay(data: Dataset, date: string): TimeOff[] {
  return data.timeOff.filter((entry) => entry.startDate <= date && entry.endDate >= date);
}

/** "Ann VAC (2026-03-02 – 2026-03-13)"; "Person" for a person who no longer exists, nothing for a lost type. */
export function timeOffRowText(data: Dataset, entry: TimeOff): string {
  const person = data.people.find((candidate) => candidate.id === entry.personId);
  const label = person ? personLabel(person, data.settings.showPeopleBy) : "Person";
  const type = data.timeOffTypes.find((candidate) => candidate.id === entry.typeId);
  return `${label} ${type?.printLabel ?? ""} (${entry.startDate} – ${entry.endDate})`;
}

/** The events that occur on the date, each counting its own exception dates, in dataset order. */
export function eventsOfDay(data: Dataset, date: string): ScheduleEvent[] {
  return data.events.filter((event) => {
    const exceptions = new Set(data.eventExceptions.filter((e) => e.eventId === event.id).map((e) => e.date));
    return eventOccursOn(event, date, exceptions);
  });
}
