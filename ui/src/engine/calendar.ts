// Calendar arithmetic on date texts "YYYY-MM-DD" and month texts "YYYY-MM". No time zone, no clock.

/** Days per month, index 1 to 12; index 0 is unused. February holds 28: the leap day comes from `daysInMonth`. */
export const monthDays: readonly number[] = [0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export const monthNames: readonly string[] = [
  "January", "February", "March", "April", "May", "June",
  "July", "August", "September", "October", "November", "December",
];

export const weekdayNames: readonly string[] = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

export const shortWeekdayNames: readonly string[] = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

export interface DateParts {
  y: number;
  m: number;
  d?: number;
}

export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** 29 for a leap February, else the table's entry; a month outside 1 to 12 has no days. */
export function daysInMonth(year: number, month: number): number {
  if (month === 2 && isLeapYear(year)) return 29;
  return Number.isInteger(month) && month >= 1 && month <= 12 ? monthDays[month] : 0;
}

/** Splits at every "-" and reads each piece as a decimal number; a month text has no day. */
export function parseDate(text: string): DateParts {
  const pieces = String(text).split("-");
  const parts: DateParts = { y: Number(pieces[0]), m: Number(pieces[1]) };
  if (pieces.length > 2) parts.d = Number(pieces[2]);
  return parts;
}

const pad2 = (n: number): string => (n < 10 && n >= 0 ? `0${n}` : String(n));

export function formatDate(year: number, month: number, day: number): string {
  return `${year}-${pad2(month)}-${pad2(day)}`;
}

// Leap years from year 1 up to and including year n (proleptic Gregorian; works for n <= 0 too).
const leapsThrough = (n: number): number => Math.floor(n / 4) - Math.floor(n / 100) + Math.floor(n / 400);
const LEAPS_THROUGH_1969 = leapsThrough(1969);

// Days in the months before month m of a common year, for m = 1 to 13.
const DAYS_BEFORE_MONTH = [0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365];

/** Days from 1 January 1970 to the start of the given year (negative before 1970). */
function daysBeforeYear(y: number): number {
  return 365 * (y - 1970) + leapsThrough(y - 1) - LEAPS_THROUGH_1969;
}

/** Days in the months 1 to m - 1 of year y; months past 12 add nothing. */
function daysBeforeMonth(y: number, m: number): number {
  if (!(m > 1)) return 0;
  const whole = Math.min(Math.ceil(m), 13);
  return DAYS_BEFORE_MONTH[whole] + (whole > 2 && isLeapYear(y) ? 1 : 0);
}

/** Days from 1 January 1970 (day 0); a day past the end of its month counts on into the next month. */
export function dayNumber(date: string): number {
  const { y, m, d } = parseDate(date);
  return daysBeforeYear(y) + daysBeforeMonth(y, m) + (d ?? NaN) - 1;
}

/** dayNumber(b) - dayNumber(a): positive when b is later. */
export function daysBetween(a: string, b: string): number {
  return dayNumber(b) - dayNumber(a);
}

/** The remainder of a divided by n, always 0 to n - 1. */
export function positiveModulo(a: number, n: number): number {
  const r = a % n;
  return r < 0 ? r + n : r + 0;
}

/** 0 = Sunday; 1 January 1970 was a Thursday. */
export function weekdayOf(date: string): number {
  return positiveModulo(dayNumber(date) + 4, 7);
}

/** Every date of a month text "YYYY-MM", from the 1st to the last. */
export function datesOfMonth(month: string): string[] {
  const { y, m } = parseDate(month);
  const count = daysInMonth(y, m);
  const dates: string[] = new Array(count);
  for (let day = 1; day <= count; day++) dates[day - 1] = formatDate(y, m, day);
  return dates;
}

export function addMonths(year: number, month: number, n: number): { year: number; month: number } {
  const k = year * 12 + (month - 1) + n;
  const newYear = Math.floor(k / 12);
  return { year: newYear, month: k - 12 * newYear + 1 };
}

/** Both ends included; a missing or empty end sets no bound. Dates compare as texts. */
export function inEffectiveRange(from: string | null | undefined, to: string | null | undefined, date: string): boolean {
  if (from && date < from) return false;
  if (to && date > to) return false;
  return true;
}
