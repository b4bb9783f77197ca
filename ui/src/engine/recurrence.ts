// Rotation presets, the rotation work-day test and the event recurrence test.
import { daysBetween, daysInMonth, formatDate, parseDate, positiveModulo, weekdayOf } from "./calendar";
import type { ScheduleEvent } from "./types";
import presets from "./rotationPresets.json";

export interface RotationPreset {
  id: string;
  name: string;
  cycleLengthDays: number;
  pattern: string;
  blurb: string;
}

/** The presets the wizard and the rotation screens offer; the host seeds the same ones into a new file. */
export const rotationPresets: readonly RotationPreset[] = presets;

/** Position in the cycle of a day that lies `offset` days after the anchor, for a pattern of length L. */
export function cycleWorks(pattern: string, offset: number, phase: number): boolean {
  const length = pattern.length;
  if (length === 0) return false;
  return pattern.charCodeAt(positiveModulo(offset + phase, length)) === 49; // "1"
}

/** Whether the rotation is on a work day at the date; the cycle is the pattern's own length and repeats both ways. */
export function worksOnDate(pattern: string, anchorDate: string, phase: number, date: string): boolean {
  if (typeof pattern !== "string") return false;
  return cycleWorks(pattern, daysBetween(anchorDate, date), phase);
}

/** Day of the month of the month's last date that falls on the weekday (0 to 6). */
export function lastWeekdayOfMonth(year: number, month: number, weekday: number): number {
  const last = daysInMonth(year, month);
  return last - positiveModulo(weekdayOf(formatDate(year, month, last)) - weekday, 7);
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function listOf(detail: unknown, key: string): unknown[] | null {
  if (!isObject(detail)) return null;
  const list = detail[key];
  return Array.isArray(list) && list.length > 0 ? list : null;
}

/** Whether one occurrence of the event falls on the date; exception dates remove occurrences. */
export function eventOccursOn(event: ScheduleEvent, date: string, exceptions: ReadonlySet<string>): boolean {
  if (exceptions.has(date)) return false;
  if (event.endDate && date > event.endDate) return false;
  const start = event.startDate;
  switch (event.recurrence) {
    case "none":
      return date === start;
    case "every_n_weeks": {
      const interval = event.interval;
      const period = typeof interval === "number" && interval > 0 ? 7 * interval : 7;
      return positiveModulo(daysBetween(start, date), period) === 0;
    }
    case "weekly": {
      if (date < start) return false;
      const weekdays = listOf(event.ruleDetail, "weekdays");
      const weekday = weekdayOf(date);
      return weekdays ? weekdays.includes(weekday) : weekday === weekdayOf(start);
    }
    case "monthly_date":
      if (date < start) return false;
      return parseDate(date).d === parseDate(start).d;
    case "monthly_nth_weekday": {
      if (date < start) return false;
      const nth = listOf(event.ruleDetail, "nth");
      const detail = event.ruleDetail as Record<string, unknown> | null;
      const ruleWeekday = nth ? detail?.weekday : null;
      if (!nth || ruleWeekday === undefined || ruleWeekday === null) return false;
      if (weekdayOf(date) !== ruleWeekday) return false;
      const { y, m, d = NaN } = parseDate(date);
      const week = Math.floor((d - 1) / 7) + 1;
      return nth.includes(week) || (nth.includes(-1) && d === lastWeekdayOfMonth(y, m, ruleWeekday as number));
    }
    case "yearly": {
      if (date < start) return false;
      const at = parseDate(date);
      const from = parseDate(start);
      return at.m === from.m && at.d === from.d;
    }
    default:
      return false;
  }
}
