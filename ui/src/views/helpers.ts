// Small helpers shared by the views.
import type { Person } from "../engine/types";

/** The largest id of the list plus 1, counting from 0: 1 for an empty list. */
export function nextId(records: readonly { id: number }[]): number {
  let max = 0;
  for (const record of records) if (record.id > max) max = record.id;
  return max + 1;
}

/** The month n months after "YYYY-MM" (n may be negative). */
export function shiftMonth(month: string, n: number): string {
  const year = Number(month.slice(0, 4));
  const monthIndex = Number(month.slice(5, 7)) - 1;
  const total = year * 12 + monthIndex + n;
  const newYear = Math.floor(total / 12);
  const newMonth = total - newYear * 12 + 1;
  return `${String(newYear).padStart(4, "0")}-${String(newMonth).padStart(2, "0")}`;
}

/** The badge as shown: empty for the placeholder "~" + id of a person without an ID. */
export function badgeShown(badge: string): string {
  return badge.startsWith("~") ? "" : badge;
}

/** The badge to store for a typed ID: trimmed, or the placeholder "~" + id when empty. */
export function badgeStored(personId: number, typed: string): string {
  const trimmed = typed.trim();
  return trimmed === "" ? `~${personId}` : trimmed;
}

/** How the screens name a person: by name or by ID as the setting says, else the other one, else "—". */
export function personLabel(person: Person, showPeopleBy: string = "id"): string {
  const name = (person.name ?? "").trim();
  const badge = badgeShown(person.badge);
  if (showPeopleBy === "name") return name || badge || "—";
  return badge || name || "—";
}

const TITLE_FORMAT = new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" });

/** "March 2026" for "2026-03", the same in every time zone. */
export function monthTitle(month: string): string {
  const first = new Date(0);
  first.setUTCFullYear(Number(month.slice(0, 4)), Number(month.slice(5, 7)) - 1, 1);
  return TITLE_FORMAT.format(first);
}
