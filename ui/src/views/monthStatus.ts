// The Month screen's status texts and the cells of its calendar grid.
import type { BuiltMonth } from "../engine/types";

/** "1 open slot", "0 open slots". */
export function openSlotsText(built: BuiltMonth): string {
  const count = built.gaps.length;
  return `${count} open ${count === 1 ? "slot" : "slots"}`;
}

/** Flags other than open slots; the plural stands also for one. */
export function otherFlagsText(built: BuiltMonth): string {
  return `${built.flags.filter((flag) => flag.kind !== "open_slot").length} other flags`;
}

/** The saved line of the status row, with the save's time in the system's regional format. */
export function savedText(builtAt: string | undefined): string {
  return builtAt === undefined ? "Preview — not saved yet" : `Saved ${new Date(builtAt).toLocaleString()}`;
}

export interface MonthCell {
  date: string;
  day: number;
}

/** The grid's cells: blanks (null) before the first day, one cell per day, blanks to a whole week. */
export function monthCells(built: BuiltMonth, firstWeekday: number): (MonthCell | null)[] {
  const cells: (MonthCell | null)[] = Array.from({ length: firstWeekday }, () => null);
  for (const day of built.days) cells.push({ date: day.date, day: Number(day.date.slice(-2)) });
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}
