// The records that the Events screen writes, its recurrence choices and the text of an event row.
import type { Dataset, Recurrence, ScheduleEvent } from "../engine/types";
import { forReading } from "./editedCopy";
import { nextId } from "./records";

export const REPEAT_CHOICES: readonly { recurrence: Recurrence; label: string }[] = [
  { recurrence: "none", label: "One time" },
  { recurrence: "weekly", label: "Weekly" },
  { recurrence: "every_n_weeks", label: "Every N weeks" },
  { recurrence: "monthly_date", label: "Monthly, same date" },
  { recurrence: "monthly_nth_weekday", label: "Monthly, Nth weekday" },
  { recurrence: "yearly", label: "Yearly" },
];

/** The weeks of the month a "monthly_nth_weekday" event can fall in; -1 is the last such weekday. */
export const NTH_CHOICES: readonly { nth: number; label: string }[] = [
  { nth: 1, label: "1st" },
  { nth: 2, label: "2nd" },
  { nth: 3, label: "3rd" },
  { nth: 4, label: "4th" },
  { nth: -1, label: "Last" },
];

export interface EventForm {
  title: string;
  start: string;
  end: string;
  bold: boolean;
  recurrence: Recurrence;
  /** The Every N weeks box; an emptied box holds 0. */
  everyWeeks: number;
  /** In the order they were chosen. */
  weekdays: number[];
  /** In the order they were chosen. */
  nth: number[];
  monthWeekday: number;
}

export const FIRST_EVENT_FORM: EventForm = {
  title: "",
  start: "",
  end: "",
  bold: true,
  recurrence: "none",
  everyWeeks: 2,
  weekdays: [2],
  nth: [2, 4],
  monthWeekday: 1,
};

/** A toggle press: the value goes to the end of the list, or out of it when it is there. */
export function toggled(list: readonly number[], value: number): number[] {
  return list.includes(value) ? list.filter((v) => v !== value) : [...list, value];
}

/**
 * Whether the Every N weeks box can be written: a fraction or a number beyond the whole numbers the dataset holds
 * would make the host refuse this save and every later one, as the whole dataset is sent each time.
 */
export function everyWeeksWritable(form: EventForm): boolean {
  return form.recurrence !== "every_n_weeks" || Number.isSafeInteger(form.everyWeeks);
}

export function canAddEvent(form: EventForm): boolean {
  return form.title.trim() !== "" && form.start !== "" && everyWeeksWritable(form);
}

/** The event Add event appends; only the settings of the chosen recurrence are written. */
export function newEvent(events: readonly ScheduleEvent[], form: EventForm): ScheduleEvent {
  let interval: number | null = null;
  let ruleDetail: ScheduleEvent["ruleDetail"] = null;
  if (form.recurrence === "every_n_weeks") interval = form.everyWeeks;
  else if (form.recurrence === "weekly") ruleDetail = { weekdays: [...form.weekdays] };
  else if (form.recurrence === "monthly_nth_weekday") ruleDetail = { nth: [...form.nth], weekday: form.monthWeekday };
  return {
    id: nextId(events),
    title: form.title.trim(),
    bold: form.bold,
    startDate: form.start,
    endDate: form.end === "" ? null : form.end,
    recurrence: form.recurrence,
    interval,
    ruleDetail,
  };
}

/** Removes the event with this id and every removed date of it. */
export function deleteEvent(data: Dataset, id: number): void {
  const index = data.events.findIndex((event) => event.id === id);
  if (index >= 0) data.events.splice(index, 1);
  data.eventExceptions = forReading(data.eventExceptions).filter((exception) => exception.eventId !== id);
}

/** The line under an event's title: its stored recurrence key, its dates and whether it prints bold. */
export function eventSummary(event: ScheduleEvent): string {
  let text = `${event.recurrence} from ${event.startDate}`;
  if (event.endDate) text += ` through ${event.endDate}`;
  if (event.bold) text += " \u00b7 bold";
  return text;
}
