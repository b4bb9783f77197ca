// Dates as the planner types and reads them: in the order and with the separator of the locale's
// numeric dates (12/28/2026 in the United States), read into and shown from the stored "YYYY-MM-DD".
import { daysInMonth } from "../engine";

export type DatePart = "year" | "month" | "day";

/** How the locale writes a date in digits: the parts in order and what stands between them. */
export interface DateForm {
  order: readonly DatePart[];
  separator: string;
}

export const US_FORM: DateForm = { order: ["month", "day", "year"], separator: "/" };

let pageForm: DateForm | null = null;

/** The page's own numeric date form (dateFormOf with no locale), worked out once: it does not change while the page runs. */
export function pageDateForm(): DateForm {
  pageForm ??= dateFormOf();
  return pageForm;
}

/** What a typed text stands for: no date (an empty box), a stored date, or nothing a date box can keep. */
export type DateReading = { kind: "empty" } | { kind: "date"; date: string } | { kind: "invalid" };

const WIDTH: Record<DatePart, number> = { year: 4, month: 2, day: 2 };
const HINT: Record<DatePart, string> = { year: "YYYY", month: "MM", day: "DD" };

/** The numeric date form of `locale` (the page's own when not given), or the US form when it has no plain one. */
export function dateFormOf(locale?: string): DateForm {
  let parts: Intl.DateTimeFormatPart[];
  try {
    const format = new Intl.DateTimeFormat(locale, { year: "numeric", month: "2-digit", day: "2-digit", timeZone: "UTC" });
    parts = format.formatToParts(Date.UTC(2026, 11, 28));
  } catch {
    return US_FORM;
  }
  const order = parts.map((part) => part.type).filter((type): type is DatePart => type === "year" || type === "month" || type === "day");
  const first = parts.findIndex((part) => part.type === order[0]);
  const separator = parts[first + 1]?.type === "literal" ? parts[first + 1].value : "";
  if (order.length !== 3 || new Set(order).size !== 3 || separator === "" || /\d/.test(separator)) return US_FORM;
  return { order, separator };
}

/** What the box shows for a stored date: the date in the form, or the stored text itself when it is not a date. */
export function dateText(stored: string, form: DateForm): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(stored);
  if (match === null) return stored;
  const value: Record<DatePart, string> = { year: match[1], month: match[2], day: match[3] };
  return form.order.map((part) => value[part]).join(form.separator);
}

/** The form spelled out for the planner, as MM/DD/YYYY. */
export function dateHint(form: DateForm): string {
  return form.order.map((part) => HINT[part]).join(form.separator);
}

/**
 * Reads a typed date: the form's parts with any separators between them (month and day of one or two
 * digits, a year of four), the same as eight digits without separators, or a year of four digits first
 * (the stored order, as the lists show dates). The day must exist in its month and year.
 */
export function readDateText(text: string, form: DateForm): DateReading {
  const typed = text.trim();
  if (typed === "") return { kind: "empty" };
  let order = form.order;
  let groups: string[];
  if (/^\d{8}$/.test(typed)) {
    groups = [];
    let at = 0;
    for (const part of order) {
      groups.push(typed.slice(at, at + WIDTH[part]));
      at += WIDTH[part];
    }
  } else {
    groups = typed.split(/\D+/).filter((group) => group !== "");
    if (groups.length === 3 && groups[0].length === 4 && order[0] !== "year") order = ["year", "month", "day"];
  }
  if (groups.length !== 3) return { kind: "invalid" };
  const value = {} as Record<DatePart, string>;
  order.forEach((part, i) => (value[part] = groups[i]));
  if (value.year.length !== 4 || value.month.length > 2 || value.day.length > 2) return { kind: "invalid" };
  const [year, month, day] = [Number(value.year), Number(value.month), Number(value.day)];
  if (year < 1 || day < 1 || day > daysInMonth(year, month)) return { kind: "invalid" };
  return { kind: "date", date: `${value.year}-${pad(month)}-${pad(day)}` };
}

const pad = (n: number) => String(n).padStart(2, "0");
