// Month helpers shared by the views: the month n months away and its title.

/** The month n months after "YYYY-MM" (n may be negative). */
export function shiftMonth(month: string, n: number): string {
  const year = Number(month.slice(0, 4));
  const monthIndex = Number(month.slice(5, 7)) - 1;
  const total = year * 12 + monthIndex + n;
  const newYear = Math.floor(total / 12);
  const newMonth = total - newYear * 12 + 1;
  return `${String(newYear).padStart(4, "0")}-${String(newMonth).padStart(2, "0")}`;
}

const TITLE_FORMAT = new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" });

/** "March 2026" for "2026-03", the same in every time zone. */
export function monthTitle(month: string): string {
  const first = new Date(0);
  first.setUTCFullYear(Number(month.slice(0, 4)), Number(month.slice(5, 7)) - 1, 1);
  return TITLE_FORMAT.format(first);
}
